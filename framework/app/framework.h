#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/asset/component_registry.h"
#include "engine/core/application.h"
#include "engine/scene/scene.h"
#include "framework/app/template_object_helper.h"
#include "framework/base/base_settings.h"
#include "framework/entity/entity_manager.h"
#include "framework/event/event_pool.h"
#include "framework/localization/localization_manager.h"
#include "framework/network/network_channel_manager.h"
#include "framework/procedure/procedure_manager.h"
#include "framework/resource/resource_manager.h"
#include "framework/scene/scene_manager.h"
#include "framework/settings/settings_store.h"
#include "framework/sound/sound_manager.h"
#include "framework/ui/ui_manager.h"

namespace framework {

// Owns the framework's managers for one run of the procedure chain and drives them at the
// framework stage of every frame: asset loads, entities, forms and sounds, then channels,
// event delivery and the procedure. A restart tears the managers down in the reverse order of their
// making and builds them again with a new procedure state machine. The settings store and
// the base settings live as long as the Framework.
class Framework {
public:
    // Registers the procedures of a new state machine and starts the entry one; run at
    // Start and again after each restart.
    using ProcedureInstaller = std::function<void(Framework&, ProcedureManager&)>;

    Framework(engine::Application& app, engine::Scene& scene,
              const engine::ComponentRegistry& registry, engine::AudioBackend& audio,
              std::filesystem::path assetRoot, std::filesystem::path settingsFile);
    ~Framework();
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    void Start(ProcedureInstaller installer);
    // Takes effect at the end of the current frame, never inside the caller's callback.
    void RequestRestart() { restartRequested_ = true; }
    bool RestartRequested() const { return restartRequested_; }
    int RestartCount() const { return restarts_; }
    // Tears every manager down; the Framework stays usable only for Start.
    void Shutdown();

    engine::Application& App() const { return app_; }
    BaseSettings& Base() { return base_; }
    SettingsStore& Settings() { return settings_; }
    EventPool& Events() const { return session_->events; }
    ResourceManager& Resources() const { return session_->resources; }
    LocalizationManager& Localization() const { return session_->localization; }
    SoundManager& Sound() const { return session_->sound; }
    UIManager& UI() const { return session_->ui; }
    SceneManager& Scenes() const { return session_->scenes; }
    EntityManager& Entities() const { return session_->entities; }
    NetworkChannelManager& Network() const { return session_->network; }
    ProcedureManager& Procedures() const { return session_->procedures; }
    bool Running() const { return session_ != nullptr; }

private:
    // Members in the order the managers are made; destroyed in reverse.
    struct Session {
        Session(engine::Scene& scene, const engine::ComponentRegistry& registry,
                engine::AudioBackend& audio, const std::filesystem::path& assetRoot);
        EventPool events;
        ResourceManager resources;
        LocalizationManager localization;
        SoundManager sound;
        TemplateObjectHelper objects;
        UIManager ui;
        SceneManager scenes;
        EntityManager entities;
        NetworkChannelManager network;
        ProcedureManager procedures;
    };

    void Update();
    void Restart();
    void Provide(Session* session);

    engine::Application& app_;
    engine::Scene& scene_;
    const engine::ComponentRegistry& registry_;
    engine::AudioBackend& audio_;
    std::filesystem::path assetRoot_;
    BaseSettings base_;
    SettingsStore settings_;
    ProcedureInstaller installer_;
    std::unique_ptr<Session> session_;
    engine::SystemRegistration updateSystem_;
    engine::SystemRegistration restartSystem_;
    bool restartRequested_ = false;
    int restarts_ = 0;
};

}  // namespace framework
