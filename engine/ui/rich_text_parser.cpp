/*
 * Scans the markup once, collecting plain characters in a pending string and cutting a run
 * whenever a recognised tag changes the style. The current style is the top of a colour stack plus
 * a bold depth. A tag that is not recognised goes back into the text.
 */
#include "engine/ui/rich_text_parser.h"

#include <optional>
#include <string>

namespace engine {

namespace {

constexpr std::size_t kMaxNesting = 32;

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

std::optional<Color> ParseHexColor(std::string_view s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
        return std::nullopt;
    Color c{1.0f};
    // Reads three digit pairs for #RRGGBB and four with alpha; without alpha the initial 1 stays.
    // "#FF8000" gives 1, 128 / 255 and 0.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        auto hi = HexDigit(s[1 + i * 2]);
        auto lo = HexDigit(s[2 + i * 2]);
        if (!hi || !lo)
            return std::nullopt;
        c[static_cast<int>(i)] = static_cast<float>(*hi * 16 + *lo) / 255.0f;
    }
    return c;
}

}  // namespace

std::vector<TextRequest::Run> ParseRichText(std::string_view markup, const Color& baseColor) {
    std::vector<TextRequest::Run> runs;
    // The base colour stays at the bottom, so colors.back() is valid throughout; /color pops only
    // above it.
    std::vector<Color> colors{baseColor};
    int bold = 0;
    std::string pending;
    auto flush = [&] {
        if (pending.empty())
            return;
        // Runs of equal style are joined, so "a<b></b>b" gives the single run "ab".
        const bool sameStyle =
            !runs.empty() && runs.back().color == colors.back() && runs.back().bold == (bold > 0);
        if (sameStyle)
            runs.back().text += pending;
        else
            runs.push_back({pending, colors.back(), bold > 0});
        pending.clear();
    };
    std::size_t i = 0;
    while (i < markup.size()) {
        const std::size_t close = markup[i] == '<' ? markup.find('>', i) : std::string_view::npos;
        if (close == std::string_view::npos) {
            pending += markup[i++];
            continue;
        }
        const std::string_view tag = markup.substr(i + 1, close - i - 1);
        bool consumed = true;
        if (tag == "b" && bold < static_cast<int>(kMaxNesting)) {
            // Pending text belongs to the old style, so it must be flushed before the style
            // changes, here and in the branches below.
            flush();
            ++bold;
        } else if (tag == "/b" && bold > 0) {
            flush();
            --bold;
        } else if (tag.starts_with("color=") && colors.size() < kMaxNesting) {
            std::string_view value = tag.substr(6);
            // The size check keeps a lone quote from counting as both the opening and the closing
            // one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (auto c = ParseHexColor(value)) {
                flush();
                colors.push_back(*c);
            } else {
                consumed = false;
            }
        } else if (tag == "/color" && colors.size() > 1) {
            flush();
            colors.pop_back();
        } else {
            consumed = false;
        }
        if (consumed) {
            i = close + 1;
        } else {
            // Keeps just the '<' and resumes right after it, so in "1 < 2 <b>x" the later <b> is
            // still found.
            pending += markup[i++];
        }
    }
    flush();
    return runs;
}

}  // namespace engine
