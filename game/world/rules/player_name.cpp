#include "game/world/rules/player_name.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "game/world/rules/refused_code_points.h"

namespace PlayerName {

namespace {

struct CodePoint {
    char32_t value;
    std::size_t size;
};

std::optional<CodePoint> Decode(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t size = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        return CodePoint{lead, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        size = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        size = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        size = 4;
        value = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + size > text.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        value = value << 6 | (byte(i) & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[size] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return CodePoint{value, size};
}

// Unicode white space, the ideographic space of Chinese input methods included.
bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool IsRefused(char32_t c) {
    const auto after = std::upper_bound(
        kRefusedCodePoints.begin(), kRefusedCodePoints.end(), c,
        [](char32_t value, const CodePointRange& range) { return value < range.first; });
    return after != kRefusedCodePoints.begin() && c <= std::prev(after)->last;
}

}  // namespace

std::string Trim(std::string_view name) {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool seen = false;
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<CodePoint> cp = Decode(name, at);
        const std::size_t size = cp ? cp->size : 1;
        if (!cp || !IsWhiteSpace(cp->value)) {
            if (!seen) {
                begin = at;
                seen = true;
            }
            end = at + size;
        }
        at += size;
    }
    return seen ? std::string(name.substr(begin, end - begin)) : std::string();
}

int Utf16Length(std::string_view text) {
    int units = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<CodePoint> cp = Decode(text, at);
        if (!cp) {
            return -1;
        }
        units += cp->value > 0xFFFF ? 2 : 1;
        at += cp->size;
    }
    return units;
}

bool IsValid(std::string_view trimmed) {
    const int units = Utf16Length(trimmed);
    if (units < kMinLength || units > kMaxLength) {
        return false;
    }
    for (std::size_t at = 0; at < trimmed.size();) {
        const CodePoint cp = *Decode(trimmed, at);
        if (IsRefused(cp.value)) {
            return false;
        }
        at += cp.size;
    }
    return true;
}

std::string Key(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const std::optional<CodePoint> cp = Decode(name, at);
        const std::size_t size = cp ? cp->size : 1;
        if (!cp || !IsRefused(cp->value)) {
            key.append(name.substr(at, size));
        }
        at += size;
    }
    return key;
}

}  // namespace PlayerName
