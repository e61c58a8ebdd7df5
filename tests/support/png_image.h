#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

// stb_image, private to each test that reads PNGs back. Without its SSE paths: behind the tests'
// precompiled header, an unoptimised (asan) build refuses its intrinsics ("the last argument
// must be an 8-bit immediate"), and plain decoding is all a test needs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STBI_NO_SIMD
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#pragma GCC diagnostic pop

// A PNG read back as 8-bit pixels of `channels` channels, rows from the top.
struct PngImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, &stbi_image_free};

    // False (stbi_failure_reason says why) when the file does not read as an image.
    bool Load(const std::filesystem::path& file, int wantChannels) {
        int found = 0;
        pixels.reset(stbi_load(file.c_str(), &width, &height, &found, wantChannels));
        channels = wantChannels;
        return pixels != nullptr;
    }
    const unsigned char* At(int x, int y) const {
        return pixels.get() + (static_cast<std::size_t>(y) * width + x) * channels;
    }
};
