#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace framework {

struct FontFace {
    std::filesystem::path file;
    int index = 0;  // face inside a collection (.ttc)
};

// Finds an installed font by family name through fontconfig, the way fc-match does.
class FontResolver {
public:
    static constexpr const char* kFallbackFamily = "Noto Sans CJK SC";

    // The best match fontconfig knows for the pattern; nothing when it has no font at all.
    static std::optional<FontFace> Match(const std::string& pattern);
};

}  // namespace framework
