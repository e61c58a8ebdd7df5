#pragma once

#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "engine/asset/component_registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "framework/app/framework.h"
#include "framework/automation/state_dump.h"

// Boots the game on the framework: builds the root object (GameEntry with the loading
// screen) from its layout, and on every start of the procedure chain resolves the services,
// sets the game's hooks (group helpers, dictionary parser, disconnect notice) and enters
// ProcedureInit.
class GameLauncher {
public:
    static constexpr const char* RootAsset = "Assets/ProjectRes/UI/GameEntry.morv";

    GameLauncher(framework::Framework& framework, engine::Scene& scene,
                 const engine::ComponentRegistry& registry);
    ~GameLauncher();
    GameLauncher(const GameLauncher&) = delete;
    GameLauncher& operator=(const GameLauncher&) = delete;

    void Start();
    // Run at the end of every start of the procedure chain, with the new session's managers.
    void SetSessionHook(std::function<void(framework::Framework&)> hook) {
        sessionHook_ = std::move(hook);
    }
    // Fills the dump's "player", "tables", "loading", "msgbox", "grid", "camera", "hud", "ads",
    // "labels", "alerts", "connection" and the entities' details.
    void AddDumpSections(framework::StateDump& dump) const;

    // The local player's record once the server has sent it; null before.
    static nlohmann::json PlayerSection();
    static nlohmann::json TablesSection();
    static nlohmann::json LoadingSection();
    static nlohmann::json MsgBoxSection();
    // The link to the server: state, resumes, fresh rejoins and the last error.
    static nlohmann::json ConnectionSection();
    // The game camera's follower: position, Euler angles and whether it follows a pawn; null
    // without one.
    static nlohmann::json CameraSection(const engine::Scene& scene);

private:
    void Install(framework::Framework& framework, framework::ProcedureManager& procedures);
    engine::GameObject& BuildRoot();

    framework::Framework& framework_;
    engine::Scene& scene_;
    const engine::ComponentRegistry& registry_;
    engine::Ref<engine::GameObject> root_;
    std::function<void(framework::Framework&)> sessionHook_;
};
