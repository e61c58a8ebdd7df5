#pragma once

#include <filesystem>
#include <functional>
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
    // Saves the next frame that `render` draws to `file`; `done` (may be empty) hears whether
    // it was written. Failures are logged.
    static void SaveNextFrame(RenderSystem& render, std::filesystem::path file,
                              std::function<void(bool)> done = {});
};

}  // namespace engine
