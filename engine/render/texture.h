#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/render/bitmap.h"

namespace engine {

// An image for drawing: decoded RGBA8 pixels, top row first. Sprites and materials share it;
// the GL renderer uploads it once and frees the upload when the texture is gone.
class Texture {
public:
    // Wider or taller images are refused before they are decoded.
    static constexpr int kMaxSide = 8192;

    // A PNG file's bytes; null, with the reason in `error`, for anything else.
    static std::shared_ptr<const Texture> Decode(std::span<const std::uint8_t> bytes,
                                                 std::string& error);

    explicit Texture(Bitmap pixels);

    int Width() const { return pixels_->width; }
    int Height() const { return pixels_->height; }
    // What the renderer uploads; lives exactly as long as the texture unless a frame holds it.
    const std::shared_ptr<const Bitmap>& Pixels() const { return pixels_; }

private:
    std::shared_ptr<const Bitmap> pixels_;
};

}  // namespace engine
