/*
 * Joins the request's fields into one string, so that equal requests find the same cache entry.
 */
#include "engine/ui/text_request.h"

#include <cmath>

namespace engine {

std::string TextRequest::Key() const {
    std::string key = font.file;
    auto add = [&key](long long v) {
        key += '\x1f';
        key += std::to_string(v);
    };
    add(font.faceIndex);
    add(pixelSize);
    add(wrapWidth);
    add(static_cast<int>(align));
    for (const Run& r : runs) {
        // Colours are compared in 8-bit steps, so differences that round away share a key.
        for (int i = 0; i < 4; ++i)
            add(std::lround(r.color[i] * 255.0f));
        add(r.bold ? 1 : 0);
        // The length comes before the text, so a separator inside the text cannot shift the run's
        // boundary.
        add(static_cast<long long>(r.text.size()));
        key += '\x1f';
        key += r.text;
    }
    return key;
}

}  // namespace engine
