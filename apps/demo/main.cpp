#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "apps/demo/showroom/run_showroom.h"
#include "apps/help_formatter.h"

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
    cli.add_option("--window", windowSize, "window size WxH")->check([](const std::string& s) {
        return std::regex_match(s, std::regex("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}"))
                   ? std::string()
                   : std::string("expected WxH, for example 1280x720");
    });
    cli.add_flag("--fullscreen", options.backends.window.fullscreen, "fill the screen");
    cli.add_flag("--mute", options.backends.mute, "no sound");
    cli.add_option("--frames", options.frames, "run this many frames, then exit")
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1'000'000'000}));
    cli.add_option("--screenshot", options.screenshot, "save the last frame as PNG")
        ->needs("--frames");
    cli.add_option("--assets", assetDir, "asset folder")->check(CLI::ExistingDirectory);
    CLI11_PARSE(cli, argc, argv);

    options.backends.window.title = "Blastgrid showroom";
    options.backends.window.width = std::stoi(windowSize.substr(0, windowSize.find('x')));
    options.backends.window.height = std::stoi(windowSize.substr(windowSize.find('x') + 1));
    options.assetRoot = assetDir.empty() ? DefaultAssetRoot() : std::filesystem::path(assetDir);
    return RunShowroom(options);
}
