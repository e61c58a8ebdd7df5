#include "engine/capture/screen_capture.h"

#include <spdlog/spdlog.h>

#include <cstdio>
#include <memory>

#include "engine/render/render_system.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {
void WriteToFile(void* context, void* data, int size) {
    auto* f = static_cast<std::FILE*>(context);
    if (size > 0)
        std::fwrite(data, 1, static_cast<std::size_t>(size), f);
}
}  // namespace

bool ScreenCapture::WritePng(const std::filesystem::path& file, const Bitmap& image,
                             std::string& error) {
    if (image.Empty() ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        error = "the image is empty or its pixels do not match its size";
        return false;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "wb"), &std::fclose);
    if (!f) {
        error = "cannot open '" + file.string() + "' for writing";
        return false;
    }
    const int ok = stbi_write_png_to_func(&WriteToFile, f.get(), image.width, image.height, 4,
                                          image.rgba.data(), image.width * 4);
    const bool written = ok != 0 && std::ferror(f.get()) == 0;
    if (std::fclose(f.release()) != 0 || !written) {
        error = "writing '" + file.string() + "' failed";
        return false;
    }
    return true;
}

void ScreenCapture::SaveNextFrame(RenderSystem& render, std::filesystem::path file,
                                  std::function<void(bool)> done) {
    render.CaptureNextFrame([file = std::move(file), done = std::move(done)](const Bitmap* image) {
        std::string error = "nothing is drawn in this run (headless)";
        const bool ok = image && WritePng(file, *image, error);
        if (!ok)
            spdlog::error("screenshot '{}' not saved: {}", file.string(), error);
        if (done)
            done(ok);
    });
}

}  // namespace engine
