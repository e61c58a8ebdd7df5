#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// An RGBA image, 8 bits per channel, top row first: rasterised text and screen captures.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool Empty() const { return width <= 0 || height <= 0; }
};

}  // namespace engine
