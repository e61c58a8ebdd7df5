#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace framework {

// Languages by their fixed numbers; the settings store and the dictionary files name them by
// the enumerator name.
enum class Language {
    Unspecified = 0,
    Afrikaans = 1,
    Albanian = 2,
    Arabic = 3,
    Basque = 4,
    Belarusian = 5,
    Bulgarian = 6,
    Catalan = 7,
    ChineseSimplified = 8,
    ChineseTraditional = 9,
    Croatian = 10,
    Czech = 11,
    Danish = 12,
    Dutch = 13,
    English = 14,
    Estonian = 15,
    Faroese = 16,
    Finnish = 17,
    French = 18,
    Georgian = 19,
    German = 20,
    Greek = 21,
    Hebrew = 22,
    Hungarian = 23,
    Icelandic = 24,
    Indonesian = 25,
    Italian = 26,
    Japanese = 27,
    Korean = 28,
    Latvian = 29,
    Lithuanian = 30,
    Macedonian = 31,
    Malayalam = 32,
    Norwegian = 33,
    Persian = 34,
    Polish = 35,
    PortugueseBrazil = 36,
    PortuguesePortugal = 37,
    Romanian = 38,
    Russian = 39,
    SerboCroatian = 40,
    SerbianCyrillic = 41,
    SerbianLatin = 42,
    Slovak = 43,
    Slovenian = 44,
    Spanish = 45,
    Swedish = 46,
    Thai = 47,
    Turkish = 48,
    Ukrainian = 49,
    Vietnamese = 50,
};

std::string_view LanguageName(Language language);
// An enumerator name, or a decimal number of a defined language; anything else is nothing.
std::optional<Language> ParseLanguage(std::string_view text);
// From a POSIX locale name such as "zh_CN.UTF-8", "pt_BR" or "ko"; "C", "POSIX" and unknown
// codes give Unspecified.
Language LanguageFromLocale(std::string_view locale);
// The device language: the first of LANGUAGE, LC_ALL, LC_MESSAGES, LANG that is set.
Language DeviceLanguage();

}  // namespace framework
