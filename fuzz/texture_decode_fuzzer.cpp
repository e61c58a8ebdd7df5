// Arbitrary bytes as an image file: refused with a reason or decoded to exactly width x height
// RGBA pixels within the size cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/render/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto texture = engine::Texture::Decode(std::span(data, size), error);
    if (!texture) {
        if (error.empty())
            std::abort();
        return 0;
    }
    const auto& pixels = *texture->Pixels();
    if (pixels.width < 1 || pixels.height < 1 || pixels.width > engine::Texture::kMaxSide ||
        pixels.height > engine::Texture::kMaxSide ||
        pixels.rgba.size() != static_cast<std::size_t>(pixels.width) * pixels.height * 4)
        std::abort();
    return 0;
}
