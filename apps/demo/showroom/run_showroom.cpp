/*
 * Sets up the engine's systems around one Application, loads the demo template into a scene and
 * then drives the frames. The systems are locals built in order of dependency and destroyed in
 * reverse, so the scene goes first and the application last. Without a frame count the application
 * runs its own loop; with one, the loop here ticks it.
 */
#include "apps/demo/showroom/run_showroom.h"

#include <memory>

#include "apps/demo/showroom/showroom.h"
#include "engine/asset/builtin_components.h"
#include "engine/asset/component_registry.h"
#include "engine/asset/template_loader.h"
#include "engine/audio/audio_system.h"
#include "engine/capture/screen_capture.h"
#include "engine/core/application.h"
#include "engine/core/frame_pacer.h"
#include "engine/core/log.h"
#include "engine/core/real_clock.h"
#include "engine/input/input_system.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_system.h"
#include "framework/resource/font_resolver.h"

bool OpenShowroom(engine::Scene& scene, const engine::ComponentRegistry& registry,
                  const std::filesystem::path& assetRoot) {
    engine::TemplateLoader loader(registry, scene.Layers());
    const auto demo = loader.LoadFile(assetRoot / "Demo" / "Demo.vexal");
    if (!demo) {
        spdlog::error("showroom: {}", demo.error);
        return false;
    }
    engine::GameObject& root = demo.value->Instantiate(scene);
    // Showroom::Start hands the font to the texts, so the fields below have to be filled in before
    // it runs.
    Showroom& show = root.AddComponent<Showroom>();
    show.clickSound = (assetRoot / "Demo" / "click.wav").string();
    if (auto face = framework::FontResolver::Match(framework::FontResolver::kFallbackFamily)) {
        show.font = {face->file.string(), face->index};
    } else {
        // A missing font is only logged: the function still returns true and the showroom opens.
        spdlog::error("showroom: fontconfig knows no '{}'; texts stay blank",
                      framework::FontResolver::kFallbackFamily);
    }
    return true;
}

int RunShowroom(const ShowroomOptions& options) {
    engine::Application app(std::make_unique<engine::RealClock>());
    auto backends = engine::SdlBackends::Create(app, options.backends);
    // Must come before the systems below, which all dereference the backends or share their
    // application.
    if (!backends)
        return 1;
    engine::RenderSystem render(app, backends->Renderer(), backends->Window());
    engine::UiSystem ui(app, backends->Window(), render, &backends->Text());
    engine::InputSystem input(app);
    input.AddSource(backends->Window());
    engine::AudioSystem audio(app, backends->Audio());
    engine::TweenManager tweens(app);
    engine::ComponentRegistry registry;
    // Both registrations precede OpenShowroom, which gets the registry as const and cannot add
    // component types itself.
    engine::RegisterBuiltinComponents(registry);
    engine::RegisterUiComponents(registry);
    engine::Scene scene(app);

    if (!OpenShowroom(scene, registry, options.assetRoot))
        return 1;
    engine::SteadyWallTimer wallTimer;
    engine::FramePacer pacer(engine::FramePacing::Windowed(backends->Window().Vsync(), false, 0.0,
                                                           backends->Window().RefreshRate()),
                             wallTimer);
    // Held in a named local so that the registration lasts through the frames below.
    const engine::SystemRegistration pacing = pacer.Attach(app);

    if (!options.frames)
        return app.Run();
    int status = 0;
    for (std::uint64_t i = 0; i < *options.frames && !app.QuitRequested(); ++i) {
        // The capture is requested before the tick that draws the frame. With three frames, that
        // is at i == 2, just ahead of the third Tick. The callback writes to the local status,
        // which becomes the exit status.
        if (i + 1 == *options.frames && !options.screenshot.empty()) {
            engine::ScreenCapture::SaveNextFrame(render, options.screenshot,
                                                 [&status](bool ok) { status = ok ? 0 : 1; });
        }
        app.Tick();
    }
    return status;
}
