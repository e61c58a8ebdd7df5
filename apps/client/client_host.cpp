#include "client_host.h"

#include "apps/demo/showroom/run_showroom.h"

#include "engine/core/real_clock.h"

#include "engine/animation/animation_components.h"
#include "engine/asset/builtin_components.h"
#include "engine/particles/particle_components.h"
#include "engine/physics/physics_components.h"
#include "engine/ui/ui_components.h"
#include "framework/ads/simulated_advert_screen.h"
#include "game/network/client/movement_components.h"
#include "game/ui/ui_components.h"
#include "game/world/entities/entity_components.h"
#include "game/world/entities/pawn_components.h"
#include "game/world/map/world_components.h"

namespace {

engine::ComponentRegistry& RegisterEngineComponents(engine::ComponentRegistry& registry) {
    engine::RegisterBuiltinComponents(registry);
    engine::RegisterPhysicsComponents(registry);
    engine::RegisterAnimationComponents(registry);
    engine::RegisterParticleComponents(registry);
    engine::RegisterUiComponents(registry);
    RegisterGameUIComponents(registry);
    RegisterMovementComponents(registry);
    RegisterGameWorldComponents(registry);
    RegisterGameEntityComponents(registry);
    RegisterPawnComponents(registry);
    return registry;
}

std::unique_ptr<engine::Clock> MakeClock(const ClientOptions& options) {
    if (options.windowed)
        return std::make_unique<engine::RealClock>();
    return std::make_unique<engine::SimulatedClock>(
        options.fps.value_or(ClientOptions::kHeadlessFps));
}

engine::FramePacing ChoosePacing(const ClientOptions& options, engine::SdlBackends* sdl) {
    if (!options.windowed)
        return engine::FramePacing::Headless(options.fps.value_or(ClientOptions::kHeadlessFps),
                                             options.fast);
    return engine::FramePacing::Windowed(sdl != nullptr && sdl->Window().Vsync(), options.fast,
                                         options.fps.value_or(0.0),
                                         sdl != nullptr ? sdl->Window().RefreshRate() : 0.0);
}

}  // namespace

ClientHost::ClientHost(const ClientOptions& options, std::shared_ptr<framework::LogRecorder> log)
    : log_(std::move(log)),
      app_(MakeClock(options)),
      sdl_(options.windowed ? engine::SdlBackends::Create(app_, *options.windowed) : nullptr),
      ok_(!options.windowed || sdl_ != nullptr),
      pacer_(ChoosePacing(options, sdl_.get()), wallTimer_),
      pacing_(pacer_.Attach(app_)),
      ads_(options.ads),
      render_(app_, ActiveRenderer(), ActiveWindow()),
      ui_(app_, ActiveWindow(), render_, sdl_ ? &sdl_->Text() : nullptr),
      audio_(app_, ActiveAudio()),
      input_(app_),
      physics_(app_),
      tweens_(app_),
      animator_(app_),
      scene_(app_),
      particles_(render_, scene_),
      framework_(app_, scene_, RegisterEngineComponents(registry_), ActiveAudio(),
                 options.assetRoot, options.settingsFile),
      device_(framework_.Settings(), options.deviceId),
      build_(options.build),
      dump_(framework_, *log_),
      runner_(app_, framework_, dump_, *log_, scriptedInput_, stick_, scene_, render_),
      launcher_(framework_, scene_, registry_),
      showroom_(options.showroom),
      assetRoot_(options.assetRoot) {
    input_.AddSource(scriptedInput_);
    if (sdl_)
        input_.AddSource(sdl_->Window());
    if (sdl_ && sdl_->Gamepads())
        input_.AddSource(*sdl_->Gamepads());
    if (options.recordMoves) {
        moves_ = MoveRecorder::Open(*options.recordMoves);
        ok_ = ok_ && moves_ != nullptr;
    }
    if (moves_) {
        launcher_.SetSessionHook(
            [this](framework::Framework& framework) { moves_->Attach(framework.Events()); });
    }
    app_.services().Provide(&stick_);
    app_.services().Provide(&device_);
    app_.services().Provide(&build_);
    app_.services().Provide(&dump_);
    app_.services().Provide<framework::AdsBackend>(&ads_);
    if (!options.showroom)
        launcher_.AddDumpSections(dump_);
    // Headless adverts play unattended and unseen.
    if (sdl_ && !options.showroom)
        framework::SimulatedAdvertScreen::Create(scene_, ads_);
    if (options.autopilotSeed && !options.showroom) {
        autopilot_ = std::make_unique<Autopilot>(app_, scene_, stick_, *options.autopilotSeed);
        autopilot_->AddDumpSection(dump_);
    }
    if (options.language) {
        framework_.Settings().SetString("Setting.Language", *options.language);
    }
}

ClientHost::~ClientHost() {
    framework_.Shutdown();
    input_.RemoveSource(scriptedInput_);
    if (sdl_)
        input_.RemoveSource(sdl_->Window());
    if (sdl_ && sdl_->Gamepads())
        input_.RemoveSource(*sdl_->Gamepads());
}

engine::Window& ClientHost::ActiveWindow() {
    if (sdl_)
        return sdl_->Window();
    return window_;
}

engine::Renderer& ClientHost::ActiveRenderer() {
    if (sdl_)
        return sdl_->Renderer();
    return renderer_;
}

engine::AudioBackend& ClientHost::ActiveAudio() {
    if (sdl_)
        return sdl_->Audio();
    return audioBackend_;
}

bool ClientHost::Start() {
    if (showroom_)
        return OpenShowroom(scene_, registry_, assetRoot_);
    launcher_.Start();
    return true;
}
