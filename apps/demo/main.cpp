/*
 * Turns the command line into ShowroomOptions and hands them to RunShowroom, whose result becomes
 * the exit status. Some options write straight into the struct; the window size and asset folder
 * go through local strings and are converted only after the parse has succeeded.
 */
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "apps/command_line/command_line.h"
#include "apps/demo/showroom/run_showroom.h"
#include "apps/window_size.h"

namespace {

// Prefers an "assets" folder beside the executable, found through /proc, and falls back to the
// path compiled in. The error codes keep a failed lookup from throwing, so it leads to the
// fallback too.
std::filesystem::path DefaultAssetRoot() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && std::filesystem::is_directory(exe.parent_path() / "assets", ec))
        return exe.parent_path() / "assets";
    return BLASTGRID_SOURCE_ASSETS;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cli("blastgrid-demo: the engine's showroom, windowed");
    std::string windowSize = "1280x720";
    ShowroomOptions options;
    std::string assetDir;
    cli.Add("--window", windowSize, "window size WxH").Check(CheckWindowSize);
    cli.Flag("--fullscreen", options.backends.window.fullscreen, "fill the screen");
    cli.Flag("--mute", options.backends.mute, "no sound");
    cli.Add("--frames", options.frames, "run this many frames, then exit")
        .Range(std::uint64_t{1}, std::uint64_t{1'000'000'000});
    // The frame count defines which frame is the last, so a screenshot without it is refused.
    cli.Add("--screenshot", options.screenshot, "save the last frame as PNG").Needs("--frames");
    cli.Add("--assets", assetDir, "asset folder").ExistingDirectory();
    if (const std::optional<int> exit = cli.Parse(argc, argv)) {
        return *exit;
    }

    options.backends.window.title = "Blastgrid showroom";
    // The option's check has accepted it (or it is the default).
    const WindowSize size = *ParseWindowSize(windowSize);
    options.backends.window.width = size.width;
    options.backends.window.height = size.height;
    options.assetRoot = assetDir.empty() ? DefaultAssetRoot() : std::filesystem::path(assetDir);
    return RunShowroom(options);
}
