/*
 * Builds the text for a given progress by joining the front of the end text to the rest of the
 * start text. The start is captured in Startup, and Apply cuts both strings at code point
 * boundaries.
 */
#include "engine/tween/text_tween.h"

#include <cmath>
#include <string>
#include <vector>

namespace engine {

namespace {

// Byte offsets where each code point starts, plus the string's size at the end.
std::vector<std::size_t> CodePointStarts(const std::string& s) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they start nothing.
        if ((static_cast<unsigned char>(s[i]) & 0xC0u) != 0x80u)
            starts.push_back(i);
    }
    starts.push_back(s.size());
    return starts;
}

}  // namespace

TextTween::TextTween(Getter getter, Setter setter, std::string end, float duration)
    : Tween(duration),
      getter_(std::move(getter)),
      setter_(std::move(setter)),
      end_(std::move(end)) {}

void TextTween::Startup() {
    start_ = getter_ ? getter_() : std::string();
}

void TextTween::Apply(float p) {
    const auto endStarts = CodePointStarts(end_);
    const std::size_t endCount = endStarts.size() - 1;
    // Progress must stay within 0 to 1, as this indexes endStarts. With "abcd" turning into
    // "WXYZ", 0.5 shows 2 characters: "WXcd".
    const auto shown = static_cast<std::size_t>(std::lround(p * static_cast<float>(endCount)));
    std::string text = end_.substr(0, endStarts[shown]);
    const auto startStarts = CodePointStarts(start_);
    if (shown < startStarts.size() - 1)
        text += start_.substr(startStarts[shown]);
    setter_(text);
}

}  // namespace engine
