/*
 * Runs the client under a virtual display with a script that names a player, enters the game and
 * takes a screenshot, then judges the picture by its colours. Classify turns one RGB pixel into a
 * surface kind; the test samples the whole image for ground, walls and crates, and a square in the
 * centre for the pawn. The client has to exit before the picture is read, and the picture is in
 * memory before its folder is deleted.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/png_image.h"
#include "tests/support/virtual_display.h"

namespace {

namespace fs = std::filesystem;

// The kinds of surface the arena is made of, told apart by hue under the scene's light.
enum class Surface { Ground, Wall, Crate, Pawn, Other };

Surface Classify(const unsigned char* p) {
    const int r = p[0], g = p[1], b = p[2];
    if (g > r + 25 && g > b + 25) {
        return Surface::Ground;
    }
    // Has to come before the crate test, whose range overlaps: (200, 140, 60) has r - g = 60 and
    // is a pawn here, but would pass as a crate below.
    if (r > 150 && g > 110 && b < 90 && r - g < 70) {
        return Surface::Pawn;
    }
    if (r > g + 30 && g > b + 15) {
        return Surface::Crate;
    }
    if (r > 70 && std::abs(r - g) < 20 && b >= g && b - g < 35) {
        return Surface::Wall;
    }
    return Surface::Other;
}

// A new player named, in the game, under a virtual display: what the first frames of play
// look like.
TEST(ArenaScreenshotTest, TheArenaShowsGroundBothBlockKindsAndTheOwnPawnInTheMiddle) {
    if (!VirtualDisplay::Available())
        GTEST_SKIP() << VirtualDisplay::kMissing;
    const fs::path dir = fs::temp_directory_path() / ("arena-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path shot = dir / "arena.png";
    std::ofstream(dir / "run.script") << "wait-form Assets/ProjectRes/UI/UISetNamePanel.morv\n"
                                         "type UISetNamePanel/NameField Ada\n"
                                         "press UISetNamePanel/ConfirmBtn\n"
                                         "wait-form Assets/ProjectRes/UI/UIGame.morv\n"
                                         "wait-entity BlockEntity\n"
                                         "frames 90\n"
                                         "screenshot \""
                                      << shot.string() << "\"\n";
    const std::string command = VirtualDisplay::Command(
        "SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + dir.string() + "' ", 1280, 720,
        BLASTGRID_CLIENT_BINARY,
        "--window 1280x720 --mute --settings '" + (dir / "settings.json").string() +
            "' --script '" + (dir / "run.script").string() + "'");
    // The result is a raw wait status, so a normal exit and its code are checked apart.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    PngImage image;
    ASSERT_TRUE(image.Load(shot, 3)) << stbi_failure_reason();
    fs::remove_all(dir);
    const auto at = [&](int x, int y) { return image.At(x, y); };

    int counts[5] = {};
    int samples = 0;
    // Every fifth pixel both ways gives 256 x 144 = 36864 samples at 1280x720, so each kind needs
    // more than 737 of them.
    for (int y = 0; y < image.height; y += 5) {
        for (int x = 0; x < image.width; x += 5) {
            ++counts[static_cast<int>(Classify(at(x, y)))];
            ++samples;
        }
    }
    EXPECT_GT(counts[static_cast<int>(Surface::Ground)], samples / 50) << "no ground";
    EXPECT_GT(counts[static_cast<int>(Surface::Wall)], samples / 50) << "no walls";
    EXPECT_GT(counts[static_cast<int>(Surface::Crate)], samples / 50) << "no crates";
    int pawn = 0;
    // Reads each pixel of a 160x160 square, 25600 in all, of which more than 200 must be the
    // pawn's.
    for (int y = image.height / 2 - 80; y < image.height / 2 + 80; ++y) {
        for (int x = image.width / 2 - 80; x < image.width / 2 + 80; ++x) {
            pawn += Classify(at(x, y)) == Surface::Pawn ? 1 : 0;
        }
    }
    EXPECT_GT(pawn, 200) << "the own pawn is not in the middle of the view";
}

}  // namespace
