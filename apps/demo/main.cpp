#include <spdlog/spdlog.h>
#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "engine/asset/builtin_components.h"
#include "engine/asset/component_registry.h"
#include "engine/asset/template_loader.h"
#include "engine/audio/audio_system.h"
#include "engine/capture/screen_capture.h"
#include "engine/core/application.h"
#include "engine/core/real_clock.h"
#include "engine/input/input_system.h"
#include "engine/platform/sdl/sdl_backends.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "framework/resource/font_resolver.h"
#include "showroom.h"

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
    std::string windowSize = "1280x720";
    bool fullscreen = false;
    bool mute = false;
    std::optional<std::uint64_t> frames;
    std::string screenshot;
    std::string assetDir;
    cli.add_option("--window", windowSize, "window size WxH")->check([](const std::string& s) {
        return std::regex_match(s, std::regex("[1-9][0-9]{1,4}x[1-9][0-9]{1,4}"))
                   ? std::string()
                   : std::string("expected WxH, for example 1280x720");
    });
    cli.add_flag("--fullscreen", fullscreen, "fill the screen");
    cli.add_flag("--mute", mute, "no sound");
    cli.add_option("--frames", frames, "run this many frames, then exit")
        ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1'000'000'000}));
    cli.add_option("--screenshot", screenshot, "save the last frame as PNG (with --frames)")
        ->needs("--frames");
    cli.add_option("--assets", assetDir, "asset folder")->check(CLI::ExistingDirectory);
    CLI11_PARSE(cli, argc, argv);

    engine::Application app(std::make_unique<engine::RealClock>());
    engine::SdlBackends::Options options;
    options.window.title = "Blastgrid showroom";
    options.window.width = std::stoi(windowSize.substr(0, windowSize.find('x')));
    options.window.height = std::stoi(windowSize.substr(windowSize.find('x') + 1));
    options.window.fullscreen = fullscreen;
    options.mute = mute;
    auto backends = engine::SdlBackends::Create(app, options);
    if (!backends)
        return 1;
    engine::RenderSystem render(app, backends->Renderer(), backends->Window());
    engine::UiSystem ui(app, backends->Window(), render, &backends->Text());
    engine::InputSystem input(app);
    input.AddSource(backends->Window());
    engine::AudioSystem audio(app, backends->Audio());
    engine::TweenManager tweens(app);
    engine::ComponentRegistry registry;
    engine::RegisterBuiltinComponents(registry);
    engine::RegisterUiComponents(registry);
    engine::Scene scene(app);

    const std::filesystem::path assets =
        assetDir.empty() ? DefaultAssetRoot() : std::filesystem::path(assetDir);
    engine::TemplateLoader loader(registry, scene.Layers());
    const auto demo = loader.LoadFile(assets / "Demo" / "Demo.vexal");
    if (!demo) {
        spdlog::error("demo: {}", demo.error);
        return 1;
    }
    engine::GameObject& root = demo.value->Instantiate(scene);
    Showroom& show = root.AddComponent<Showroom>();
    show.clickSound = (assets / "Demo" / "click.wav").string();
    if (auto face = framework::FontResolver::Match(framework::FontResolver::kFallbackFamily)) {
        show.font = {face->file.string(), face->index};
    } else {
        spdlog::error("demo: fontconfig knows no '{}'; texts stay blank",
                      framework::FontResolver::kFallbackFamily);
    }

    int status = 0;
    if (frames) {
        for (std::uint64_t i = 0; i < *frames && !app.QuitRequested(); ++i) {
            if (i + 1 == *frames && !screenshot.empty()) {
                engine::ScreenCapture::SaveNextFrame(render, screenshot,
                                                     [&status](bool ok) { status = ok ? 0 : 1; });
            }
            app.Tick();
        }
        return status;
    }
    return app.Run();
}
