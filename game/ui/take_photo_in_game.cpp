/*
 * Saves a screenshot when a key is pressed, in two stages. TakePhoto fixes the name and folder at
 * once and asks the renderer for the next frame; Save later receives the image, writes it and
 * reports the outcome. Each failure in Save goes through one helper, which logs it and posts an
 * alert.
 */
#include "game/ui/take_photo_in_game.h"

#include <fmt/format.h>

#include <chrono>
#include <optional>
#include <system_error>

#include "engine/capture/screen_capture.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene.h"
#include "framework/app/user_folders.h"
#include "game/services/game_entry.h"
#include "game/ui/ui_red_alert.h"

namespace {

void ReportPhotoFailure(engine::Scene& scene, const std::filesystem::path& file,
                        const std::string& why) {
    spdlog::warn("TakePhotoInGame: screenshot '{}' not saved: {}", file.string(), why);
    UIRedAlert::Post(scene, "截图失败:" + file.string(), true);
}

}  // namespace

// tm_mon counts from 0, hence the 1 added. March 5 at 09:07:02 and 45 ms gives "3-5-9-7-2-45.png".
std::string TakePhotoInGame::FileName(const std::tm& local, int millisecond) {
    return fmt::format("{}-{}-{}-{}-{}-{}.png", local.tm_mon + 1, local.tm_mday, local.tm_hour,
                       local.tm_min, local.tm_sec, millisecond);
}

std::filesystem::path TakePhotoInGame::Folder() {
    const std::filesystem::path& given = GameEntry::Build().screenshotDir;
    return given.empty() ? framework::UserFolders::Pictures() / FolderName : given;
}

void TakePhotoInGame::Save(engine::Scene& scene, const engine::Bitmap* image,
                           const std::filesystem::path& folder, const std::string& fileName) {
    // The path asked for serves the failure messages; success reports the path the writer returns,
    // which may differ.
    const std::filesystem::path asked = folder / fileName;
    if (image == nullptr) {
        ReportPhotoFailure(scene, asked, "nothing is drawn in this run (headless)");
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The error code decides, not the return value: create_directories also returns false when the
    // folder already exists.
    if (ec) {
        ReportPhotoFailure(scene, asked, "the folder cannot be made: " + ec.message());
        return;
    }
    std::string error;
    const std::optional<std::filesystem::path> written =
        engine::ScreenCapture::WriteNewPng(folder, fileName, *image, error);
    if (!written) {
        ReportPhotoFailure(scene, asked, error);
        return;
    }
    const std::string line = "生成截图:" + written->string();
    spdlog::error("{}", line);
    UIRedAlert::Post(scene, line, false);
}

void TakePhotoInGame::Awake() {
    if (!GameEntry::Build().devMode) {
        // Update watches the key without checking the mode itself, so it relies on the component
        // being disabled here.
        SetEnabled(false);
    }
}

void TakePhotoInGame::Update() {
    const auto* input = App().services().Get<engine::InputSystem>();
    if (input != nullptr && input->GetKeyDown(engine::Key::T)) {
        TakePhoto();
    }
}

void TakePhotoInGame::TakePhoto() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Taken from the same instant as the seconds, so the two parts cannot straddle a second. A
    // count of 1234567 ms leaves 567.
    const auto millisecond =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    const std::string name = FileName(local, static_cast<int>(millisecond));
    engine::Scene* scene = &GetScene();
    auto* render = App().services().Get<engine::RenderSystem>();
    if (render == nullptr) {
        // Without a renderer the null image still goes through Save, so the player sees the same
        // failure alert.
        Save(*scene, nullptr, Folder(), name);
        return;
    }
    // The scene outlives every frame, this component perhaps not.
    render->CaptureNextFrame([scene, folder = Folder(), name](const engine::Bitmap* image) {
        // Folder and name were captured at the key press, so the file carries that time even
        // though the frame is drawn later.
        Save(*scene, image, folder, name);
    });
}
