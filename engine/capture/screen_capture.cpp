/*
 * Encodes bitmaps as PNG with stb_image_write and writes them through C file handles. The public
 * methods check the pixel buffer first, then share one routine that opens, encodes and closes; the
 * open mode decides whether an existing file is replaced or kept. SaveNextFrame only registers a
 * callback with the renderer, and the file is written when that callback runs. Errors travel back
 * as text, and only SaveNextFrame logs them.
 */
#include "engine/capture/screen_capture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/core/log.h"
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
// Called by the encoder with pieces of the PNG. A short write is not reported here but stays in
// the stream's error flag, which WriteOpened checks afterwards.
void WriteToFile(void* context, void* data, int size) {
    auto* f = static_cast<std::FILE*>(context);
    if (size > 0)
        std::fwrite(data, 1, static_cast<std::size_t>(size), f);
}

// More taken names than this in one folder means something else is wrong there.
constexpr int kMaxNameSuffix = 999;

// The encoder trusts width and height, so a buffer that is too small would be read past its end. A
// 2 by 3 image needs exactly 24 bytes, four per pixel.
bool Fits(const Bitmap& image, std::string& error) {
    if (image.Empty() ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        error = "the image is empty or its pixels do not match its size";
        return false;
    }
    return true;
}

// Writes to a file opened in `mode`; `taken` says whether an open failed because the file
// exists.
bool WriteOpened(const std::filesystem::path& file, const char* mode, const Bitmap& image,
                 std::string& error, bool& taken) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), mode), &std::fclose);
    if (!f) {
        // Copied at once, since building the message below can change errno.
        const int reason = errno;
        taken = reason == EEXIST;
        error = "cannot open '" + file.string() + "' for writing: " + std::strerror(reason);
        return false;
    }
    // The last argument is the row stride: rows are packed without padding.
    const int ok = stbi_write_png_to_func(&WriteToFile, f.get(), image.width, image.height, 4,
                                          image.rgba.data(), image.width * 4);
    const bool written = ok != 0 && std::ferror(f.get()) == 0;
    // Closing flushes buffered data and can fail by itself, so it counts as part of the write. It
    // comes first in the condition so that the file is closed even after a failed write, and
    // release() keeps the smart pointer from closing it twice.
    if (std::fclose(f.release()) != 0 || !written) {
        error = "writing '" + file.string() + "' failed";
        return false;
    }
    return true;
}

}  // namespace

bool ScreenCapture::WritePng(const std::filesystem::path& file, const Bitmap& image,
                             std::string& error) {
    bool taken = false;
    // Mode "wb" replaces an existing file, so `taken` is of no interest here.
    return Fits(image, error) && WriteOpened(file, "wb", image, error, taken);
}

std::optional<std::filesystem::path> ScreenCapture::WriteNewPng(const std::filesystem::path& folder,
                                                                const std::string& name,
                                                                const Bitmap& image,
                                                                std::string& error) {
    // Checked before the loop, so that a bad image never creates a file.
    if (!Fits(image, error)) {
        return std::nullopt;
    }
    const std::filesystem::path first(name);
    const std::string stem = first.stem().string();
    const std::string extension = first.extension().string();
    for (int suffix = 0; suffix <= kMaxNameSuffix; ++suffix) {
        // For "shot.png" the first try is the name itself, then suffix 1 gives "shot-1.png", and
        // so on up to "shot-999.png".
        const std::filesystem::path file =
            folder / (suffix == 0 ? name : stem + "-" + std::to_string(suffix) + extension);
        // "x": created here or not at all, so that a file that appears meanwhile is kept.
        bool taken = false;
        if (WriteOpened(file, "wbx", image, error, taken)) {
            return file;
        }
        // Only a taken name is worth another try; other failures end the search with their own
        // error.
        if (!taken) {
            return std::nullopt;
        }
    }
    error = "'" + (folder / name).string() + "' and its numbered names up to " +
            std::to_string(kMaxNameSuffix) + " are all taken";
    return std::nullopt;
}

void ScreenCapture::SaveNextFrame(RenderSystem& render, std::filesystem::path file,
                                  std::function<void(bool)> done) {
    render.CaptureNextFrame([file = std::move(file), done = std::move(done)](const Bitmap* image) {
        // This text survives only when the image is null, because WritePng sets its own error when
        // it fails.
        std::string error = "nothing is drawn in this run (headless)";
        const bool ok = image && WritePng(file, *image, error);
        if (!ok)
            spdlog::error("screenshot '{}' not saved: {}", file.string(), error);
        if (done)
            done(ok);
    });
}

}  // namespace engine
