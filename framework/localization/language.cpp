/*
 * Converts languages to and from text and finds the one the environment asks for. LanguageName and
 * ParseLanguage share the kNames table, so a written name reads back as the same value.
 * DeviceLanguage picks one locale string from the environment and passes it to LanguageFromLocale,
 * which settles the languages that depend on a region first and looks up the rest in kCodes.
 * Failure differs by route: ParseLanguage returns no value, while the locale functions return
 * Unspecified.
 */
#include "framework/localization/language.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace framework {

namespace {

// Indexed by the enum's numeric value, so entries must keep the order of Language: kNames[14] is
// "English" and has to match the enumerator with value 14.
constexpr std::string_view kNames[] = {"Unspecified",
                                       "Afrikaans",
                                       "Albanian",
                                       "Arabic",
                                       "Basque",
                                       "Belarusian",
                                       "Bulgarian",
                                       "Catalan",
                                       "ChineseSimplified",
                                       "ChineseTraditional",
                                       "Croatian",
                                       "Czech",
                                       "Danish",
                                       "Dutch",
                                       "English",
                                       "Estonian",
                                       "Faroese",
                                       "Finnish",
                                       "French",
                                       "Georgian",
                                       "German",
                                       "Greek",
                                       "Hebrew",
                                       "Hungarian",
                                       "Icelandic",
                                       "Indonesian",
                                       "Italian",
                                       "Japanese",
                                       "Korean",
                                       "Latvian",
                                       "Lithuanian",
                                       "Macedonian",
                                       "Malayalam",
                                       "Norwegian",
                                       "Persian",
                                       "Polish",
                                       "PortugueseBrazil",
                                       "PortuguesePortugal",
                                       "Romanian",
                                       "Russian",
                                       "SerboCroatian",
                                       "SerbianCyrillic",
                                       "SerbianLatin",
                                       "Slovak",
                                       "Slovenian",
                                       "Spanish",
                                       "Swedish",
                                       "Thai",
                                       "Turkish",
                                       "Ukrainian",
                                       "Vietnamese"};
// Catches a language added to only one side, as long as Vietnamese stays the last enumerator. It
// compares the count, 51, and not the order.
static_assert(std::size(kNames) == static_cast<std::size_t>(Language::Vietnamese) + 1);

// ISO 639-1 codes of the languages that need no region to tell them apart.
constexpr std::pair<std::string_view, Language> kCodes[] = {
    {"af", Language::Afrikaans},  {"sq", Language::Albanian},   {"ar", Language::Arabic},
    {"eu", Language::Basque},     {"be", Language::Belarusian}, {"bg", Language::Bulgarian},
    {"ca", Language::Catalan},    {"hr", Language::Croatian},   {"cs", Language::Czech},
    {"da", Language::Danish},     {"nl", Language::Dutch},      {"en", Language::English},
    {"et", Language::Estonian},   {"fo", Language::Faroese},    {"fi", Language::Finnish},
    {"fr", Language::French},     {"ka", Language::Georgian},   {"de", Language::German},
    {"el", Language::Greek},      {"he", Language::Hebrew},     {"hu", Language::Hungarian},
    {"is", Language::Icelandic},  {"id", Language::Indonesian}, {"it", Language::Italian},
    {"ja", Language::Japanese},   {"ko", Language::Korean},     {"lv", Language::Latvian},
    {"lt", Language::Lithuanian}, {"mk", Language::Macedonian}, {"ml", Language::Malayalam},
    {"nb", Language::Norwegian},  {"nn", Language::Norwegian},  {"no", Language::Norwegian},
    {"fa", Language::Persian},    {"pl", Language::Polish},     {"ro", Language::Romanian},
    {"ru", Language::Russian},    {"sk", Language::Slovak},     {"sl", Language::Slovenian},
    {"es", Language::Spanish},    {"sv", Language::Swedish},    {"th", Language::Thai},
    {"tr", Language::Turkish},    {"uk", Language::Ukrainian},  {"vi", Language::Vietnamese},
};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holding a non-ASCII byte can have.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

// A value outside the table yields "Unspecified". A negative one turns into a huge index in the
// cast, so the single upper check covers it too.
std::string_view LanguageName(Language language) {
    const auto index = static_cast<std::size_t>(language);
    return index < std::size(kNames) ? kNames[index] : kNames[0];
}

// Accepts an exact, case-sensitive name or the enum's number in decimal: "English" and "14" give
// the same language, while "english", "14x" and "51" give none. "Unspecified" and "0" are valid
// input and return a value, not nullopt.
std::optional<Language> ParseLanguage(std::string_view text) {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (kNames[i] == text) {
            return static_cast<Language>(i);
        }
    }
    int number = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    // from_chars stops at the first character that is not part of the number, so ptr must reach
    // the end for the whole text to count. A number too large for int is reported through ec.
    if (!text.empty() && ec == std::errc() && ptr == end && number >= 0 &&
        static_cast<std::size_t>(number) < std::size(kNames)) {
        return static_cast<Language>(number);
    }
    return std::nullopt;
}

// Case does not matter, and either "_" or "-" may separate the region, so "EN-us" and
// "en_US.UTF-8" both give English.
Language LanguageFromLocale(std::string_view locale) {
    // "zh_TW.UTF-8@euro" -> language "zh", region "tw"; the codeset and modifier do not matter.
    const std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    // Without a separator this is npos: the code is then the whole base and the region stays
    // empty, which selects the default in the branches below.
    const auto sep = base.find_first_of("_-");
    const std::string code = Lower(base.substr(0, sep));
    const std::string region = sep == std::string_view::npos ? "" : Lower(base.substr(sep + 1));
    if (code == "zh") {
        // Taiwan, Hong Kong, Macau and an explicit "hant" select traditional script; "zh" alone or
        // "zh_CN" gives simplified.
        const bool traditional =
            region == "tw" || region == "hk" || region == "mo" || region == "hant";
        return traditional ? Language::ChineseTraditional : Language::ChineseSimplified;
    }
    if (code == "pt") {
        // Only Brazil is singled out, so plain "pt" and "pt_PT" both mean European Portuguese.
        return region == "br" ? Language::PortugueseBrazil : Language::PortuguesePortugal;
    }
    if (code == "sr") {
        // The second part is a script here: "sr_Latn" gives Latin, while "sr" or "sr_RS" gives
        // Cyrillic.
        return region == "latn" ? Language::SerbianLatin : Language::SerbianCyrillic;
    }
    if (code == "sh") {
        return Language::SerboCroatian;
    }
    // The region plays no part from here on: "en_GB" and "en_US" both match "en". The locale "C"
    // becomes "c", matches no code and ends as Unspecified.
    for (const auto& [iso, language] : kCodes) {
        if (iso == code) {
            return language;
        }
    }
    return Language::Unspecified;
}

// The first variable that is set and not empty decides alone. With LANGUAGE="fr:en" and
// LANG="de_DE" the result is French, and with LC_ALL="C" it is Unspecified even if LANG names a
// known language.
Language DeviceLanguage() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            // LANGUAGE may list several, "fr:en"; the first is the preferred one.
            const std::string_view list(value);
            // Without a colon, find returns npos and substr keeps the whole value.
            return LanguageFromLocale(list.substr(0, list.find(':')));
        }
    }
    return Language::Unspecified;
}

}  // namespace framework
