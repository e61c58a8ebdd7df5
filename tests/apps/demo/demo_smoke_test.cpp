#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/png_image.h"
#include "tests/support/virtual_display.h"

namespace {

namespace fs = std::filesystem;

int Difference(const unsigned char* a, const unsigned char* b) {
    int d = 0;
    for (int c = 0; c < 3; ++c)
        d = std::max(d, std::abs(a[c] - b[c]));
    return d;
}

// The showroom in a 1280 x 720 window on a virtual X server, with Mesa's software GL.
TEST(DemoSmokeTest, RendersTheShowroomWithItsTextsIntoAScreenshot) {
    if (!VirtualDisplay::Available())
        GTEST_SKIP() << VirtualDisplay::kMissing;
    const fs::path shot =
        fs::temp_directory_path() / ("demo-smoke-" + std::to_string(getpid()) + ".png");
    fs::remove(shot);
    const std::string command = VirtualDisplay::Command(
        "SDL_AUDIODRIVER=dummy ", 1280, 720, BLASTGRID_DEMO_BINARY,
        "--window 1280x720 --frames 20 --screenshot '" + shot.string() + "'");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    PngImage image;
    ASSERT_TRUE(image.Load(shot, 3)) << stbi_failure_reason();
    fs::remove(shot);
    EXPECT_EQ(image.width, 1280);
    EXPECT_EQ(image.height, 720);

    int distinct = 0;
    for (int y = 0; y < image.height; y += 7) {
        for (int x = 0; x < image.width; x += 7)
            distinct += Difference(image.At(x, y), image.At(0, 0)) > 30 ? 1 : 0;
    }
    EXPECT_GT(distinct, 1000) << "the frame is (nearly) uniform";

    // The panel at the top-left holds the English line in rows 32..76 from the top; glyph
    // pixels stand out from the panel's own colour beside them.
    const unsigned char* panel = image.At(25, 25);
    EXPECT_GT(Difference(panel, image.At(0, 0)), 10) << "the panel is not drawn";
    int glyphPixels = 0;
    for (int y = 32; y < 76; ++y) {
        for (int x = 36; x < 620; ++x)
            glyphPixels += Difference(image.At(x, y), panel) > 100 ? 1 : 0;
    }
    EXPECT_GT(glyphPixels, 500) << "no text where the English line should be";
}

}  // namespace
