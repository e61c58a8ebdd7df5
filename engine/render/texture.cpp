#include "engine/render/texture.h"

#include <climits>
#include <cstring>

// Only the formats the game ships, decoded from memory; static so that no other copy of
// stb_image in a program clashes with this one.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

Texture::Texture(Bitmap pixels) : pixels_(std::make_shared<const Bitmap>(std::move(pixels))) {}

std::shared_ptr<const Texture> Texture::Decode(std::span<const std::uint8_t> bytes,
                                               std::string& error) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        error = bytes.empty() ? "no image data" : "image data too large";
        return nullptr;
    }
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        error = std::string("not a PNG or JPEG image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "image of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels is refused: at most " + std::to_string(kMaxSide) + " x " +
                std::to_string(kMaxSide);
        return nullptr;
    }
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (!decoded) {
        error = std::string("image does not decode (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    Bitmap pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::memcpy(pixels.rgba.data(), decoded, pixels.rgba.size());
    stbi_image_free(decoded);
    return std::make_shared<const Texture>(std::move(pixels));
}

}  // namespace engine
