#pragma once

#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/font.h"

namespace engine {

enum class HorizontalAlign { Left, Center, Right };

// What a text rasteriser draws: runs of one style each, wrapped at `wrapWidth` pixels (0: no
// wrapping, only line breaks), lines aligned inside the image.
struct TextRequest {
    struct Run {
        std::string text;
        Color color{1.0f};
        bool bold = false;
        bool operator==(const Run&) const = default;
    };

    Font font;
    int pixelSize = 24;
    std::vector<Run> runs;
    int wrapWidth = 0;
    HorizontalAlign align = HorizontalAlign::Left;

    // A string that two requests share exactly when they draw the same image.
    std::string Key() const;
};

}  // namespace engine
