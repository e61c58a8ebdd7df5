/*
 * Checks PNG decoding into RGBA bitmaps, the refusal of bad or oversized input, and the texture
 * coordinates of sprite regions. Images are encoded in memory, so the tests need no files; the
 * broken ones are made by encoding a valid PNG and then cutting it or overwriting its header. Each
 * refusal must both return null and leave a message naming its cause.
 */
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/sprite.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

using namespace engine;
using Bytes = std::vector<std::uint8_t>;

// Write callback for the encoder, which may hand over its output in several pieces; context is the
// byte vector they are gathered in.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    const auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

Bytes Png(int w, int h, int channels, const std::vector<std::uint8_t>& pixels) {
    Bytes out;
    // The last argument is the row stride in bytes; rows are tightly packed, so it is width times
    // channels.
    stbi_write_png_to_func(&Append, &out, w, h, channels, pixels.data(), w * channels);
    return out;
}

// A 3 x 2 image whose pixels all differ: red row then blue row, alpha rising to the right.
std::vector<std::uint8_t> Pixels3x2() {
    std::vector<std::uint8_t> p;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            p.insert(p.end(), {static_cast<std::uint8_t>(y == 0 ? 200 : 10),
                               static_cast<std::uint8_t>(40 * x),
                               static_cast<std::uint8_t>(y == 0 ? 0 : 220),
                               static_cast<std::uint8_t>(100 + 70 * x)});
        }
    }
    return p;
}

// Address of a pixel's four bytes, with y counted down from the top row. In a 3-wide image, pixel
// 2, 1 starts at byte (1 * 3 + 2) * 4 = 20.
const std::uint8_t* At(const Texture& t, int x, int y) {
    return &t.Pixels()->rgba[(static_cast<std::size_t>(y) * t.Width() + x) * 4];
}

TEST(TextureTest, DecodesPngToRgbaTopRowFirst) {
    std::string error;
    auto texture = Texture::Decode(Png(3, 2, 4, Pixels3x2()), error);
    ASSERT_NE(texture, nullptr) << error;
    EXPECT_EQ(texture->Width(), 3);
    EXPECT_EQ(texture->Height(), 2);
    ASSERT_EQ(texture->Pixels()->rgba.size(), 3u * 2u * 4u);
    const std::uint8_t* p = At(*texture, 2, 1);
    // Follows from the generator at x 2, y 1: red 10 and blue 220 for the lower row, green 40 * 2
    // = 80, alpha 100 + 70 * 2 = 240.
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{10, 80, 220, 240}));
    p = At(*texture, 0, 0);
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{200, 0, 0, 100}));

    // Grey images come out as opaque RGBA.
    auto grey = Texture::Decode(Png(2, 1, 1, {7, 250}), error);
    ASSERT_NE(grey, nullptr) << error;
    p = At(*grey, 1, 0);
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{250, 250, 250, 255}));
}

// A valid 1 x 1 PNG whose header then claims another size; the pixels are never reached.
Bytes PngClaiming(std::uint32_t w, std::uint32_t h) {
    Bytes png = Png(1, 1, 4, {1, 2, 3, 4});
    for (int i = 0; i < 4; ++i) {
        // The width starts at byte 16, after the 8-byte signature and the header chunk's 4-byte
        // length and 4-byte type; the height follows at 20. Both are big-endian, so the highest
        // byte goes first. The chunk's checksum is left as it was.
        png[16 + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(h >> (24 - 8 * i));
    }
    return png;
}

// A 2 x 2 PNG header followed by an IDAT chunk that claims `length` bytes it does not have.
Bytes PngWithIdatOf(std::uint32_t length) {
    Bytes png = Png(2, 2, 4, std::vector<std::uint8_t>(16, 9));
    // The signature takes 8 bytes and the header chunk 25: length 4, type 4, data 13 and checksum
    // 4.
    png.resize(33);  // signature and IHDR
    for (int i = 0; i < 4; ++i)
        png.push_back(static_cast<std::uint8_t>(length >> (24 - 8 * i)));
    // Only two bytes of data follow the chunk type, the start of a zlib stream, however many the
    // length claims.
    png.insert(png.end(), {'I', 'D', 'A', 'T', 0x78, 0x9c});
    return png;
}

// A small JPEG: a format this decoder does not take.
Bytes Jpeg() {
    std::vector<std::uint8_t> rgb(16 * 8 * 3, 128);
    Bytes jpeg;
    stbi_write_jpg_to_func(&Append, &jpeg, 16, 8, 3, rgb.data(), 90);
    return jpeg;
}

TEST(TextureTest, RefusesWhatIsNoImageOrTooLarge) {
    const std::string text = "{\"name\": \"not an image\"}";
    Bytes truncated = Png(3, 2, 4, Pixels3x2());
    // Keeps the 33 bytes of signature and header and breaks off inside the next chunk's 8-byte
    // length and type, so the size is known but no pixel data is.
    truncated.resize(40);
    const struct {
        const char* name;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"empty", {}, "no image data"},
        {"text", Bytes(text.begin(), text.end()), "not a PNG image"},
        {"truncated png", truncated, "image does not decode"},
        {"too wide", PngClaiming(Texture::kMaxSide + 1, 1), "at most 8192 x 8192"},
        {"too tall", PngClaiming(4, 100000), "image of 4 x 100000 pixels is refused"},
        {"chunk claims more than the file", PngWithIdatOf(100),
         "image does not decode (outofdata)"},
        {"jpeg", Jpeg(), "not a PNG image"},
        // Refused before a buffer of that size is made for it.
        {"chunk claims a gigabyte", PngWithIdatOf(1u << 30), "image does not decode (outofmem)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(Texture::Decode(c.bytes, error), nullptr);
        // The expected text need only occur somewhere in the message, so a case names just the
        // part that tells its cause from the others.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(SpriteTest, RegionCountsFromTheBottomLeftAndMustLieInTheTexture) {
    Bitmap pixels;
    pixels.width = 4;
    pixels.height = 2;
    // The pixels stay zero, as only the texture's size matters to a region.
    pixels.rgba.resize(4 * 2 * 4);
    auto texture = std::make_shared<const Texture>(pixels);

    auto whole = Sprite::Create(texture, {0, 0, 4, 2}, {0.5f, 0.5f});
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->UvMin(), Vector2(0, 0));
    EXPECT_EQ(whole->UvMax(), Vector2(1, 1));
    EXPECT_EQ(whole->Pivot(), Vector2(0.5f, 0.5f));

    // The lower row's middle half: lower rows are the later rows of the bitmap.
    auto part = Sprite::Create(texture, {1, 0, 2, 1}, {0, 0});
    ASSERT_NE(part, nullptr);
    // From x 1, two of four columns wide, u runs from 0.25 to 0.75. The region covers the bottom
    // one of two rows, and v grows downwards through the bitmap, so it runs from 0.5 to 1.
    EXPECT_EQ(part->UvMin(), Vector2(0.25f, 0.5f));
    EXPECT_EQ(part->UvMax(), Vector2(0.75f, 1.0f));

    // In turn: no width, wider than the 4-pixel texture, starting left of it, and starting inside
    // but ending at 3 + 2 = 5.
    const Sprite::Region outside[] = {{0, 0, 0, 2}, {0, 0, 5, 2}, {-1, 0, 2, 2}, {3, 1, 2, 1}};
    for (const auto& r : outside)
        EXPECT_EQ(Sprite::Create(texture, r, {0.5f, 0.5f}), nullptr) << r.x << "," << r.width;
    EXPECT_EQ(Sprite::Create(nullptr, {0, 0, 1, 1}, {0.5f, 0.5f}), nullptr);
}

}  // namespace
