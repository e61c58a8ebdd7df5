#pragma once

#include "engine/physics/physics_system.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/layer_names.h"
#include "engine/scene/ref.h"
#include "framework/app/device_identity.h"
#include "framework/app/framework.h"
#include "framework/base/base_settings.h"
#include "framework/entity/entity_manager.h"
#include "framework/event/event_pool.h"
#include "framework/localization/localization_manager.h"
#include "framework/network/network_channel_manager.h"
#include "framework/resource/resource_manager.h"
#include "framework/scene/scene_manager.h"
#include "framework/settings/settings_store.h"
#include "framework/sound/sound_manager.h"
#include "framework/ui/ui_manager.h"
#include "game/services/build_settings.h"

class UILoading;

// The root object's component and the game's one way to the framework's services. The
// properties hold what Setup resolved; every procedure runs after it.
class GameEntry final : public engine::Cloneable<GameEntry> {
public:
    static constexpr const char* Version = "VRK.1.0";

    // Set in the root object's layout.
    engine::Ref<engine::Camera> initCamera;
    bool IsLocalServer = false;

    void Awake() override;
    // Resolves the services by type from the application's registry, keeps the loading
    // screen found below this object and records the server choice. Run before the first
    // procedure and again after each restart, which replaces the managers.
    void Setup(UILoading* loading);

    static framework::BaseSettings& Base() { return *s_Base; }
    static framework::EntityManager& Entity() { return *s_Entity; }
    static framework::EventPool& Event() { return *s_Event; }
    static framework::LocalizationManager& Localization() { return *s_Localization; }
    static framework::NetworkChannelManager& Network() { return *s_Network; }
    static framework::ResourceManager& Resource() { return *s_Resource; }
    static framework::SceneManager& Scene() { return *s_Scene; }
    static framework::SettingsStore& Setting() { return *s_Setting; }
    static framework::SoundManager& Sound() { return *s_Sound; }
    static framework::UIManager& UI() { return *s_UI; }
    static UILoading* Loading() { return s_Loading; }
    static engine::Camera* InitCamera() { return s_InitCamera.Get(); }
    // The scene's layer names and the physics that reads them; null when the host has none.
    static engine::LayerNames* Layers() { return s_Layers; }
    static engine::PhysicsSystem* Physics() { return s_Physics; }
    // The client's build settings; the defaults when the host provides none.
    static const BuildSettings& Build();
    // The device's identifier; null when the host provides none.
    static const framework::DeviceIdentity* Device() { return s_Device; }
    // Tears the framework down at the end of the frame and starts over at start-up.
    static void Restart();
    // False before the first Setup and after Clear.
    static bool Ready() { return s_UI != nullptr; }
    // Forgets every service: the managers are about to go.
    static void Clear();

private:
    static framework::Framework* s_Framework;
    static const BuildSettings* s_Build;
    static const framework::DeviceIdentity* s_Device;
    static framework::BaseSettings* s_Base;
    static framework::EntityManager* s_Entity;
    static framework::EventPool* s_Event;
    static framework::LocalizationManager* s_Localization;
    static framework::NetworkChannelManager* s_Network;
    static framework::ResourceManager* s_Resource;
    static framework::SceneManager* s_Scene;
    static framework::SettingsStore* s_Setting;
    static framework::SoundManager* s_Sound;
    static framework::UIManager* s_UI;
    static UILoading* s_Loading;
    static engine::Ref<engine::Camera> s_InitCamera;
    static engine::LayerNames* s_Layers;
    static engine::PhysicsSystem* s_Physics;
};
