/*
 * Checks the screenshot tool in three parts: how a file is named, how Save writes a bitmap and
 * reports the outcome, and what the T key leads to when nothing is drawn. Save is called directly
 * with a small bitmap, since the headless host yields no image of its own. An outcome shows up
 * both in the log and in the alert list, so the tests read both. A success is logged at error
 * level and alerted as a non-error, while a failure is a log warning and an error alert.
 */
#include "game/ui/take_photo_in_game.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/input_system.h"
#include "engine/input/scripted_input_source.h"
#include "game/services/build_settings.h"
#include "game/services/game_entry.h"
#include "tests/game/services/game_host.h"
#include "tests/game/ui/alert_list.h"
#include "tests/support/log_capture.h"

namespace {

namespace fs = std::filesystem;

TEST(TakePhotoInGameNameTest, MonthDayAndTimeWithoutLeadingZeros) {
    struct Case {
        int month, day, hour, minute, second, millisecond;
        const char* name;
    };
    const std::vector<Case> cases = {
        {3, 3, 14, 5, 9, 42, "3-3-14-5-9-42.png"},
        {1, 1, 0, 0, 0, 0, "1-1-0-0-0-0.png"},
        {12, 31, 23, 59, 59, 999, "12-31-23-59-59-999.png"},
    };
    for (const Case& c : cases) {
        std::tm local{};
        // tm_mon counts from 0, so March is stored as 2. The structure has no milliseconds, which
        // is why they are passed separately.
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        EXPECT_EQ(TakePhotoInGame::FileName(local, c.millisecond), c.name);
    }
}

// The tool over a headless game (which draws nothing to capture), with an alert list like the
// HUD's and a folder of its own.
class TakePhotoInGameTest : public testing::Test {
protected:
    TakePhotoInGameTest() {
        // The settings are filled in and provided before the services start and the tool is added,
        // so neither can see the defaults.
        build.devMode = true;
        build.screenshotDir = folder;
        host.App().services().Provide(&build);
        host.StartServices();
        GameEntry::Sound().AddSoundGroup("UI", 5);
        input.AddSource(keys);
        alerts = &MakeAlertList(host.Scene());
        host.Scene().CreateGameObject("TakePhotoInGame").AddComponent<TakePhotoInGame>();
        host.Frames(2);
    }
    // The source is detached while both it and the input system still exist, since members are
    // destroyed after this body. Removing a folder that was never made is not an error.
    ~TakePhotoInGameTest() override {
        input.RemoveSource(keys);
        fs::remove_all(folder);
    }

    std::vector<std::string> Alerts(bool isError) const { return AlertTexts(*alerts, isError); }

    // Declared before the host, so the capture covers the whole life of the host, its shutdown
    // included.
    LogCapture log;
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("photo-" + std::to_string(getpid()));
    BuildSettings build;
    GameHost host;
    engine::ScriptedInputSource keys;
    engine::InputSystem input{host.App()};
    UIRedAlert* alerts = nullptr;
    // Two pixels in one row, at four bytes each.
    const engine::Bitmap image{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
};

TEST_F(TakePhotoInGameTest, SavesIntoAFolderItMakesAndNeverOverAnotherShot) {
    // Neither this folder nor its parent has been made yet, so Save has to create both levels.
    const fs::path shots = folder / "shots";
    TakePhotoInGame::Save(host.Scene(), &image, shots, "3-3-14-5-9-42.png");
    // The same name again: the first file must stay, and the new one gets "-1" before the
    // extension.
    TakePhotoInGame::Save(host.Scene(), &image, shots, "3-3-14-5-9-42.png");
    EXPECT_GT(fs::file_size(shots / "3-3-14-5-9-42.png"), 0u);
    EXPECT_GT(fs::file_size(shots / "3-3-14-5-9-42-1.png"), 0u);
    const std::string first = "生成截图:" + (shots / "3-3-14-5-9-42.png").string();
    const std::string second = "生成截图:" + (shots / "3-3-14-5-9-42-1.png").string();
    EXPECT_TRUE(log.Contains("error " + first));
    EXPECT_TRUE(log.Contains("error " + second));
    EXPECT_EQ(Alerts(false), (std::vector<std::string>{first, second}));
    EXPECT_TRUE(Alerts(true).empty());
}

TEST_F(TakePhotoInGameTest, AFailedCaptureIsReportedAsAFailure) {
    fs::create_directories(folder);
    // A plain file stands where a parent folder is needed, so creating "file/shots" fails with the
    // system's own message, which the expected reason quotes.
    std::ofstream(folder / "file") << "not a folder";
    struct Case {
        const char* name;
        const engine::Bitmap* image;
        fs::path into;
        const char* why;
    };
    const std::vector<Case> cases = {
        {"folder under a file", &image, folder / "file" / "shots",
         "the folder cannot be made: Not a directory"},
        {"nothing drawn", nullptr, folder, "nothing is drawn in this run (headless)"},
    };
    for (const Case& c : cases) {
        TakePhotoInGame::Save(host.Scene(), c.image, c.into, "1-2-3-4-5-6.png");
        const fs::path file = c.into / "1-2-3-4-5-6.png";
        EXPECT_TRUE(log.Contains("warning TakePhotoInGame: screenshot '" + file.string() +
                                 "' not saved: " + c.why))
            << c.name;
        EXPECT_FALSE(fs::exists(file)) << c.name;
        // Alerts pile up over the cases, so the list is searched for this one instead of being
        // compared as a whole.
        const std::vector<std::string> red = Alerts(true);
        EXPECT_NE(std::find(red.begin(), red.end(), "截图失败:" + file.string()), red.end())
            << c.name;
    }
    // Checked once after the loop, over the log of both failures.
    const auto lines = log.Lines();
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("生成截图") != std::string::npos;
    })) << "no success line for a failure";
}

TEST_F(TakePhotoInGameTest, TheKeyTAsksForAFrameThatAHeadlessRunNeverDraws) {
    keys.PressKey(engine::Key::T);
    host.Frames(3);
    const auto lines = log.Lines();
    // The name in the middle depends on the clock, so only the start and the end of the line are
    // matched.
    const auto warned = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.starts_with("warning TakePhotoInGame: screenshot '" + folder.string() + "/") &&
               line.ends_with(".png' not saved: nothing is drawn in this run (headless)");
    });
    // One press over three frames must give one attempt, not one per frame.
    EXPECT_EQ(warned, 1);
    // The missing image has to be noticed before the folder is created.
    EXPECT_FALSE(fs::exists(folder)) << "no folder made for nothing";
}

}  // namespace
