#pragma once

#include <optional>
#include <string>
#include <string_view>

// A window size written "WxH": two whole numbers of 2 to 5 digits, neither starting with 0.
// Read by hand: std::regex would cost each program that parses the option seconds to compile.
struct WindowSize {
    int width = 0;
    int height = 0;
};

namespace window_size_detail {
// The number at the front of `text`, or nothing; `text` is left after it.
inline std::optional<int> TakeSide(std::string_view& text) {
    std::size_t digits = 0;
    int value = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + (text[digits] - '0');
        if (++digits > 5) {
            return std::nullopt;
        }
    }
    if (digits < 2 || text[0] == '0') {
        return std::nullopt;
    }
    text.remove_prefix(digits);
    return value;
}
}  // namespace window_size_detail

inline std::optional<WindowSize> ParseWindowSize(std::string_view text) {
    const std::optional<int> width = window_size_detail::TakeSide(text);
    if (!width || text.empty() || text.front() != 'x') {
        return std::nullopt;
    }
    text.remove_prefix(1);
    const std::optional<int> height = window_size_detail::TakeSide(text);
    if (!height || !text.empty()) {
        return std::nullopt;
    }
    return WindowSize{*width, *height};
}

// The --window option's check: empty when the size is good, else what is expected.
inline std::string CheckWindowSize(const std::string& text) {
    return ParseWindowSize(text) ? std::string()
                                 : std::string("expected WxH, for example 1280x720");
}
