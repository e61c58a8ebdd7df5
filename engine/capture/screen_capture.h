#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/render/bitmap.h"

namespace engine {

class RenderSystem;

// Screenshots: the next rendered frame at the screen's resolution, as PNG.
class ScreenCapture {
public:
    // Writes `image` as PNG; false with `error` set when it cannot.
    static bool WritePng(const std::filesystem::path& file, const Bitmap& image,
                         std::string& error);
    // Writes `image` as a new PNG file in `folder` named `name` ("shot.png"), or "shot-1.png",
    // "shot-2.png", ... when that is taken: never replaces a file. The path written, or
    // nothing with `error` set.
    static std::optional<std::filesystem::path> WriteNewPng(const std::filesystem::path& folder,
                                                            const std::string& name,
                                                            const Bitmap& image,
                                                            std::string& error);
    // Saves the next frame that `render` draws to `file`; `done` (may be empty) hears whether
    // it was written. Failures are logged.
    static void SaveNextFrame(RenderSystem& render, std::filesystem::path file,
                              std::function<void(bool)> done = {});
};

}  // namespace engine
