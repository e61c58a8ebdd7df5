#include "engine/render/texture.h"

#include <algorithm>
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

// 8 bytes a pixel (16-bit RGBA) with JPEG's block padding, the file's compressed data twice
// over (buffers grow by doubling), and room for tables.
std::size_t DecodeAllocationLimit(int width, int height, std::size_t fileBytes) {
    const auto w = static_cast<std::size_t>(width) + 32, h = static_cast<std::size_t>(height) + 32;
    return 8 * w * h + 2 * fileBytes + kHeaderAllocationLimit;
}

// What stb_image may take for a JPEG: a marker first, after any number of fill bytes.
bool MayBeJpeg(std::span<const std::uint8_t> b) {
    return !b.empty() && b[0] == 0xFF;
}

// This stb_image writes past its Huffman tables when a JPEG table lists more than 256 codes;
// such files are refused before it sees them. Walks the segments, stepping over
// entropy-coded data byte by byte, and checks every table of every DHT segment.
bool JpegHuffmanTablesFit(std::span<const std::uint8_t> b) {
    std::size_t i = 0;
    while (i + 1 < b.size()) {
        if (b[i] != 0xFF) {
            ++i;
            continue;
        }
        const std::uint8_t marker = b[i + 1];
        // Fill bytes, stuffed zeros, restart markers and other markers without a length.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {
            i += 2;
            continue;
        }
        if (i + 3 >= b.size())
            return true;
        const std::size_t length = static_cast<std::size_t>(b[i + 2]) << 8 | b[i + 3];
        if (marker == 0xC4) {
            // Past the end of the file the decoder reads zeros, so a cut table still counts.
            const std::size_t end = std::min(i + 2 + length, b.size());
            for (std::size_t t = i + 4; t < end;) {
                std::size_t codes = 0;
                for (std::size_t k = t + 1; k <= t + 16 && k < b.size(); ++k)
                    codes += b[k];
                if (codes > 256)
                    return false;
                t += 17 + codes;
            }
        }
        i += 2 + std::max<std::size_t>(length, 2);
    }
    return true;
}

}  // namespace

// Only the formats the game ships, decoded from memory; static so that no other copy of
// stb_image in a program clashes with this one.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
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
    if (MayBeJpeg(bytes) && !JpegHuffmanTablesFit(bytes)) {
        error = "image does not decode (a JPEG Huffman table has more than 256 codes)";
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    allocationLimit = kHeaderAllocationLimit;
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
