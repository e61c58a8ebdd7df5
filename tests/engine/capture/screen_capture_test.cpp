/*
 * Checks writing a bitmap as PNG, saving the next rendered frame, and saving under a name that is
 * not taken yet. Results are confirmed on disk, by decoding the file or looking at the folder, as
 * well as by return value, and refusals also by the path in the error text. The frame capture runs
 * against a null renderer, so it covers the request and its callback but not real pixels.
 */
#include "engine/capture/screen_capture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/null_renderer.h"
#include "engine/render/null_window.h"
#include "engine/render/render_system.h"

#include "tests/support/png_image.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Gives each test a path in the temp folder and deletes the file afterwards. The process id keeps
// test processes that run side by side apart. Removing a file that was never made is no error, so
// tests that expect no file need no special case.
class ScreenCaptureTest : public ::testing::Test {
protected:
    fs::path file = fs::temp_directory_path() / ("capture-" + std::to_string(getpid()) + ".png");
    ~ScreenCaptureTest() override { fs::remove(file); }
};

TEST_F(ScreenCaptureTest, WritesAPngThatReadsBackPixelForPixel) {
    Bitmap image;
    image.width = 3;
    image.height = 2;
    // Four bytes a pixel, row by row: 3 x 2 x 4 = 24 bytes. The six colours all differ, so swapped
    // rows, columns or colour channels would show.
    image.rgba = {255, 0,  0,  255, 0,  255, 0,  255, 0,  0,  255, 255,
                  10,  20, 30, 255, 40, 50,  60, 255, 70, 80, 90,  255};
    std::string error;
    ASSERT_TRUE(ScreenCapture::WritePng(file, image, error)) << error;
    int w = 0, h = 0, n = 0;
    // The final 4 asks for four channels whatever the file holds, so the result lines up byte for
    // byte with the source.
    unsigned char* back = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_TRUE(std::equal(image.rgba.begin(), image.rgba.end(), back));
    stbi_image_free(back);
}

TEST_F(ScreenCaptureTest, RefusesEmptyImagesAndMissingFolders) {
    std::string error;
    EXPECT_FALSE(ScreenCapture::WritePng(file, Bitmap{}, error));
    // 2 x 2 pixels need 16 bytes, but only 3 are given.
    Bitmap bad{2, 2, std::vector<std::uint8_t>(3, 0)};
    EXPECT_FALSE(ScreenCapture::WritePng(file, bad, error));
    Bitmap ok{1, 1, {1, 2, 3, 255}};
    EXPECT_FALSE(ScreenCapture::WritePng("/no/such/folder/x.png", ok, error));
    EXPECT_NE(error.find("/no/such/folder/x.png"), std::string::npos);
}

TEST_F(ScreenCaptureTest, HeadlessFramesCannotBeSavedAndSaySo) {
    Application app;
    NullRenderer renderer;
    NullWindow window;
    RenderSystem render(app, renderer, window);
    std::optional<bool> saved;
    ScreenCapture::SaveNextFrame(render, file, [&](bool ok) { saved = ok; });
    EXPECT_FALSE(saved.has_value()) << "waits for the next rendered frame";
    // The null renderer has no pixels to give. The callback still has to come, with false, so that
    // a caller waiting for it learns of the failure.
    app.Tick();
    ASSERT_TRUE(saved.has_value());
    EXPECT_FALSE(*saved);
    EXPECT_FALSE(fs::exists(file));
    // Cleared so that a second callback in the next frame would be noticed.
    saved.reset();
    app.Tick();
    EXPECT_FALSE(saved.has_value()) << "one request, one frame";
}

// Each capture lands in a new file: the name asked for, then numbered ones; nothing that is
// there already is replaced, and a folder that cannot be written fails at once.
TEST(ScreenCaptureNewFileTest, TakenNamesGetNumberedAndNothingIsReplaced) {
    const fs::path folder = fs::temp_directory_path() / ("capture-new-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // Plain text instead of an image: if a capture replaced this file, the text read back below
    // would differ.
    std::ofstream(folder / "shot.png") << "kept";
    const Bitmap image{1, 1, {1, 2, 3, 255}};
    std::string error;
    // Each pass finds one more name taken: first shot.png, then shot-1.png as well.
    const std::vector<std::string> expected = {"shot-1.png", "shot-2.png"};
    for (const std::string& name : expected) {
        const std::optional<fs::path> written =
            ScreenCapture::WriteNewPng(folder, "shot.png", image, error);
        ASSERT_TRUE(written.has_value()) << error;
        EXPECT_EQ(written->filename(), name);
        EXPECT_GT(fs::file_size(*written), 0u);
    }
    std::ifstream kept(folder / "shot.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");

    EXPECT_FALSE(ScreenCapture::WriteNewPng(folder / "missing", "shot.png", image, error));
    // The error names shot.png itself, not a numbered name.
    EXPECT_NE(error.find("missing/shot.png"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(folder / "missing" / "shot-1.png"));
    fs::remove_all(folder);
}

}  // namespace
