#include "framework/app/framework.h"

#include "engine/core/frame_stage.h"
#include "engine/core/log.h"

namespace framework {

Framework::Session::Session(engine::Scene& scene, const engine::ComponentRegistry& registry,
                            engine::AudioBackend& audio, const std::filesystem::path& assetRoot)
    : resources(assetRoot),
      localization(resources, events),
      sound(resources, events, audio),
      objects(scene, registry),
      ui(resources, events, objects),
      scenes(resources, events, objects),
      entities(resources, events, objects),
      network(events) {}

Framework::Framework(engine::Application& app, engine::Scene& scene,
                     const engine::ComponentRegistry& registry, engine::AudioBackend& audio,
                     std::filesystem::path assetRoot, std::filesystem::path settingsFile)
    : app_(app),
      scene_(scene),
      registry_(registry),
      audio_(audio),
      assetRoot_(std::move(assetRoot)),
      settings_(std::move(settingsFile)) {
    settings_.Load();
    app_.services().Provide(this);
    app_.services().Provide(&base_);
    app_.services().Provide(&settings_);
    updateSystem_ = engine::SystemRegistration(
        app_, app_.AddSystem(
                  engine::FrameStage::Framework, 0, [this] { Update(); }, "framework"));
    // Last at the end of the frame, after deferred destruction.
    restartSystem_ = engine::SystemRegistration(
        app_, app_.AddSystem(
                  engine::FrameStage::EndOfFrame, engine::stage_order::kDestroy + 1,
                  [this] { Restart(); }, "framework restart"));
}

Framework::~Framework() {
    Shutdown();
    app_.services().Remove(&settings_);
    app_.services().Remove(&base_);
    app_.services().Remove(this);
}

void Framework::Start(ProcedureInstaller installer) {
    Shutdown();
    installer_ = std::move(installer);
    session_ = std::make_unique<Session>(scene_, registry_, audio_, assetRoot_);
    Provide(session_.get());
    if (installer_) {
        installer_(*this, session_->procedures);
    }
}

void Framework::Shutdown() {
    if (!session_) {
        return;
    }
    Session& s = *session_;
    // Loads still in flight would call back into managers about to go.
    s.resources.Shutdown();
    s.procedures.Shutdown();
    s.network.Shutdown();
    s.entities.Shutdown();
    s.scenes.Shutdown();
    s.ui.Shutdown();
    s.sound.Shutdown();
    s.localization.RemoveAllRawStrings();
    // What the managers let go of goes now, while the services its components held on to
    // are still there; the end of the frame would come after them.
    scene_.RunDestroys();
    s.events.Shutdown();
    Provide(nullptr);
    session_.reset();
}

void Framework::Update() {
    if (!session_) {
        return;
    }
    const float elapsed = app_.time().DeltaTime();
    const float realElapsed = app_.time().UnscaledDeltaTime();
    Session& s = *session_;
    // Loads, shows and opens first: whatever is asked for later in this frame completes in
    // the next one, never in the frame of the request.
    s.resources.Update();
    s.entities.Update(elapsed, realElapsed);
    s.ui.Update(elapsed, realElapsed);
    s.sound.Update();
    s.network.Update(elapsed, realElapsed);
    s.events.Update();
    s.procedures.Update(elapsed, realElapsed);
}

void Framework::Restart() {
    if (!restartRequested_) {
        return;
    }
    restartRequested_ = false;
    ++restarts_;
    spdlog::info("framework restart {}", restarts_);
    Start(installer_);
}

void Framework::Provide(Session* session) {
    engine::ServiceRegistry& services = app_.services();
    services.Provide<EventPool>(session ? &session->events : nullptr);
    services.Provide<ResourceManager>(session ? &session->resources : nullptr);
    services.Provide<LocalizationManager>(session ? &session->localization : nullptr);
    services.Provide<SoundManager>(session ? &session->sound : nullptr);
    services.Provide<UIManager>(session ? &session->ui : nullptr);
    services.Provide<SceneManager>(session ? &session->scenes : nullptr);
    services.Provide<EntityManager>(session ? &session->entities : nullptr);
    services.Provide<NetworkChannelManager>(session ? &session->network : nullptr);
    services.Provide<ProcedureManager>(session ? &session->procedures : nullptr);
}

}  // namespace framework
