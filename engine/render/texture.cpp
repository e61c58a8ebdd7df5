#include "engine/render/texture.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// stb_image sizes some buffers from lengths in the file before it has read the data behind
// them (a PNG chunk that claims a gigabyte). No single buffer may exceed what an image of the
// declared size needs; set for each decode, on the decoding thread.
thread_local std::size_t allocationLimit = 0;

void* BoundedMalloc(std::size_t size) {
    return size > allocationLimit ? nullptr : std::malloc(size);
}

void* BoundedRealloc(void* p, std::size_t size) {
    return size > allocationLimit ? nullptr : std::realloc(p, size);
}

// Header parsing needs only the decoder's own state.
constexpr std::size_t kHeaderAllocationLimit = 1u << 20;

// 8 bytes a pixel (16-bit RGBA) with some padding, the file's compressed data twice over
// (buffers grow by doubling), and room for tables.
std::size_t DecodeAllocationLimit(int width, int height, std::size_t fileBytes) {
    const auto w = static_cast<std::size_t>(width) + 32, h = static_cast<std::size_t>(height) + 32;
    return 8 * w * h + 2 * fileBytes + kHeaderAllocationLimit;
}

}  // namespace

// PNG only, the one format the game ships: this stb_image's JPEG decoder writes past its
// tables and shifts past the word width on crafted files. Decoded from memory; static so that
// no other copy of stb_image in a program clashes with this one.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_MALLOC(size) BoundedMalloc(size)
#define STBI_REALLOC(p, size) BoundedRealloc(p, size)
#define STBI_FREE(p) std::free(p)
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
    allocationLimit = kHeaderAllocationLimit;
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        error = std::string("not a PNG image (") + stbi_failure_reason() + ")";
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "image of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels is refused: at most " + std::to_string(kMaxSide) + " x " +
                std::to_string(kMaxSide);
        return nullptr;
    }
    allocationLimit = DecodeAllocationLimit(width, height, bytes.size());
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    allocationLimit = 0;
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
