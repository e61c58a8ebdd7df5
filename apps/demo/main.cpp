#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "apps/demo/showroom/run_showroom.h"
#include "apps/help_formatter.h"
#include "apps/window_size.h"

namespace {

std::filesystem::path DefaultAssetRoot() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && std::filesystem::is_directory(exe.parent_path() / "assets", ec))
        return exe.parent_path() / "assets";
    return BLASTGRID_SOURCE_ASSETS;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"blastgrid-demo: the engine's showroom, windowed"};
    UseHelpFormatter(cli);
    std::string windowSize = "1280x720";
    ShowroomOptions options;
    std::string assetDir;
    cli.add_option("--window", windowSize, "window size WxH")->check(CheckWindowSize);
    cli.add_flag("--fullscreen", options.backends.window.fullscreen, "fill the screen");
    cli.add_flag("--mute", options.backends.mute, "no sound");
    cli.add_option("--frames", options.frames, "run this many frames, then exit")
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1'000'000'000}));
    cli.add_option("--screenshot", options.screenshot, "save the last frame as PNG")
        ->needs("--frames");
    cli.add_option("--assets", assetDir, "asset folder")->check(CLI::ExistingDirectory);
    CLI11_PARSE(cli, argc, argv);

    options.backends.window.title = "Blastgrid showroom";
    // The option's check has accepted it (or it is the default).
    const WindowSize size = *ParseWindowSize(windowSize);
    options.backends.window.width = size.width;
    options.backends.window.height = size.height;
    options.assetRoot = assetDir.empty() ? DefaultAssetRoot() : std::filesystem::path(assetDir);
    return RunShowroom(options);
}
