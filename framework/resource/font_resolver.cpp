/*
 * Asks fontconfig for the installed font nearest to a pattern and returns its file and face index.
 * Each call loads the configuration and font list anew, which is slow work to repeat often.
 */
#include "framework/resource/font_resolver.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace framework {

std::optional<FontFace> FontResolver::Match(const std::string& pattern) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return std::nullopt;
    }
    std::unique_ptr<FcConfig, void (*)(FcConfig*)> configGuard(config, FcConfigDestroy);
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (query == nullptr) {
        return std::nullopt;
    }
    std::unique_ptr<FcPattern, void (*)(FcPattern*)> queryGuard(query, FcPatternDestroy);
    // Both substitutions must come before FcFontMatch: the first applies the configured rules, the
    // second fills in what the pattern left open.
    FcConfigSubstitute(config, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, query, &result);
    if (match == nullptr) {
        return std::nullopt;
    }
    std::unique_ptr<FcPattern, void (*)(FcPattern*)> matchGuard(match, FcPatternDestroy);
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch || file == nullptr) {
        return std::nullopt;
    }
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) {
        // A match without an index means the first face.
        index = 0;
    }
    // file points into match, so its text is copied into the result before the guards free the
    // pattern.
    return FontFace{reinterpret_cast<const char*>(file), index};
}

}  // namespace framework
