/*
 * Keeps the framework's services in static pointers that the rest of the game reads through the
 * accessors. Setup fills them from the application's registry and Clear sets them back to null;
 * after a restart Setup must run again, because the managers are new. The pointers own nothing.
 * Apart from Build, the accessors that return references dereference without a check, so call them
 * only between Setup and Clear.
 */
#include "game/services/game_entry.h"

#include "engine/core/application.h"
#include "game/services/constant.h"

framework::Framework* GameEntry::s_Framework = nullptr;
const BuildSettings* GameEntry::s_Build = nullptr;
const framework::DeviceIdentity* GameEntry::s_Device = nullptr;
framework::BaseSettings* GameEntry::s_Base = nullptr;
framework::EntityManager* GameEntry::s_Entity = nullptr;
framework::EventPool* GameEntry::s_Event = nullptr;
framework::LocalizationManager* GameEntry::s_Localization = nullptr;
framework::NetworkChannelManager* GameEntry::s_Network = nullptr;
framework::ResourceManager* GameEntry::s_Resource = nullptr;
framework::SceneManager* GameEntry::s_Scene = nullptr;
framework::SettingsStore* GameEntry::s_Setting = nullptr;
framework::SoundManager* GameEntry::s_Sound = nullptr;
framework::UIManager* GameEntry::s_UI = nullptr;
UILoading* GameEntry::s_Loading = nullptr;
engine::Ref<engine::Camera> GameEntry::s_InitCamera;
engine::LayerNames* GameEntry::s_Layers = nullptr;
engine::PhysicsSystem* GameEntry::s_Physics = nullptr;

// Makes the camera available before Setup runs. Setup stores it again, since Clear empties the
// reference.
void GameEntry::Awake() {
    s_InitCamera = initCamera;
}

void GameEntry::Setup(UILoading* loading) {
    const engine::ServiceRegistry& services = App().services();
    s_Framework = services.Get<framework::Framework>();
    s_Build = services.Get<BuildSettings>();
    s_Device = services.Get<framework::DeviceIdentity>();
    s_Base = services.Get<framework::BaseSettings>();
    s_Entity = services.Get<framework::EntityManager>();
    s_Event = services.Get<framework::EventPool>();
    s_Localization = services.Get<framework::LocalizationManager>();
    s_Network = services.Get<framework::NetworkChannelManager>();
    s_Resource = services.Get<framework::ResourceManager>();
    s_Scene = services.Get<framework::SceneManager>();
    s_Setting = services.Get<framework::SettingsStore>();
    s_Sound = services.Get<framework::SoundManager>();
    s_UI = services.Get<framework::UIManager>();
    s_InitCamera = initCamera;
    // The layer names belong to the scene that holds this object, not to the registry.
    s_Layers = &GetGameObject().GetScene().Layers();
    s_Physics = services.Get<engine::PhysicsSystem>();
    s_Loading = loading;
    // Each Setup overwrites the stored choice with this object's flag, so a value left from an
    // earlier run does not survive.
    if (s_Setting != nullptr) {
        s_Setting->SetBool(Constant::Setting::IsLocalModel, IsLocalServer);
    }
}

// The fallback is static so that the returned reference outlives the call, even before Setup or
// after Clear.
const BuildSettings& GameEntry::Build() {
    static const BuildSettings defaults;
    return s_Build != nullptr ? *s_Build : defaults;
}

void GameEntry::Restart() {
    if (s_Framework != nullptr) {
        s_Framework->RequestRestart();
    }
}

// Every static that Setup fills must be reset here, or it would dangle once the managers are
// destroyed. Nulling s_UI is what makes Ready return false.
void GameEntry::Clear() {
    s_Framework = nullptr;
    s_Build = nullptr;
    s_Device = nullptr;
    s_Base = nullptr;
    s_Entity = nullptr;
    s_Event = nullptr;
    s_Localization = nullptr;
    s_Network = nullptr;
    s_Resource = nullptr;
    s_Scene = nullptr;
    s_Setting = nullptr;
    s_Sound = nullptr;
    s_UI = nullptr;
    s_Loading = nullptr;
    s_InitCamera = {};
    s_Layers = nullptr;
    s_Physics = nullptr;
}
