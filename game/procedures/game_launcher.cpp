/*
 * Builds the game's root object and wires the game into each start of the framework's procedure
 * chain. Start hands the framework a callback to Install, which makes the root if there is none
 * yet, sets up GameEntry from it, registers the procedures and enters ProcedureInit. The
 * disconnect notice set in the constructor ends in a restart request, and a later Install reuses
 * the root kept in root_. The rest turns live game state into JSON sections for the state dump,
 * with null where there is nothing to show.
 */
#include "game/procedures/game_launcher.h"

#include <nlohmann/json.hpp>

#include "engine/asset/template_loader.h"
#include "engine/core/log.h"
#include "framework/ui/ui_form.h"
#include "game/network/network_channel_helper.h"
#include "game/procedures/procedure_game.h"
#include "game/procedures/procedure_init.h"
#include "game/procedures/procedure_lobby.h"
#include "game/procedures/procedure_login.h"
#include "game/services/connection_status.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/services/xml_localization_helper.h"
#include "game/ui/camera_follower.h"
#include "game/ui/hud_dump.h"
#include "game/ui/msg_box_manager.h"
#include "game/ui/ui_group_helper.h"
#include "game/ui/ui_loading.h"
#include "game/ui/ui_msg_box.h"
#include "game/world/config/map_cfg_reader.h"
#include "game/world/config/role_cfg_reader.h"
#include "game/world/entities/entity_dump.h"
#include "game/world/properties/property_json.h"

// The notice receives a text key and looks the text up when the box is shown, so it uses the
// dictionary of that moment. Both callbacks capture the launcher, which is why the destructor
// takes the notice away again.
GameLauncher::GameLauncher(framework::Framework& framework, engine::Scene& scene,
                           const engine::ComponentRegistry& registry)
    : framework_(framework), scene_(scene), registry_(registry) {
    NetworkChannelHelper::SetDisconnectNotice([this](const std::string& textKey) {
        MsgBoxParam param;
        param.Content = GameEntry::Localization().GetString(textKey);
        param.OkCallback = [this] { framework_.RequestRestart(); };
        MsgBoxManager::Instance().Show(param);
    });
}

GameLauncher::~GameLauncher() {
    NetworkChannelHelper::SetDisconnectNotice(nullptr);
    MsgBoxManager::Instance().Reset();
    GameEntry::Clear();
}

void GameLauncher::Start() {
    framework_.Start(
        [this](framework::Framework& framework, framework::ProcedureManager& procedures) {
            Install(framework, procedures);
        });
}

void GameLauncher::Install(framework::Framework& framework,
                           framework::ProcedureManager& procedures) {
    // The root is built once and kept for later starts, while the procedures and the helpers below
    // are set anew each time.
    engine::GameObject& root = root_ ? *root_ : BuildRoot();
    GameEntry* entry = root.GetComponent<GameEntry>();
    entry->Setup(root.GetComponentInChildren<UILoading>(true));
    // Drops what the box manager still holds from the session before, whose forms mean nothing to
    // the new one.
    MsgBoxManager::Instance().Reset();
    framework.UI().SetGroupHelperFactory([this](const std::string& name, int) {
        return std::make_unique<UIGroupHelper>(scene_, name);
    });
    XmlLocalizationHelper::Install(framework.Localization());
    procedures.AddProcedure(std::make_unique<ProcedureInit>());
    procedures.AddProcedure(std::make_unique<ProcedureLogin>());
    procedures.AddProcedure(std::make_unique<ProcedureLobby>());
    procedures.AddProcedure(std::make_unique<ProcedureGame>());
    // The hook runs when all procedures are registered but before the first is entered, so what it
    // sets up is in place when ProcedureInit begins.
    if (sessionHook_) {
        sessionHook_(framework);
    }
    procedures.StartProcedure<ProcedureInit>();
}

// An unresolved path and a layout that fails to load both leave root null, with the reason in
// error, and end in the same fallback: a bare object.
engine::GameObject& GameLauncher::BuildRoot() {
    std::string error;
    const auto file = framework_.Resources().ResolvePath(RootAsset, error);
    engine::GameObject* root = nullptr;
    if (file) {
        const engine::TemplateLoader loader(registry_, scene_.Layers());
        const engine::TemplateLoadResult made = loader.LoadFile(*file);
        if (made) {
            root = &made.value->Instantiate(scene_);
        } else {
            error = made.error;
        }
    }
    if (root == nullptr) {
        // Without its layout the client still starts, only without a loading screen.
        spdlog::error("root object layout '{}' cannot be built: {}", RootAsset, error);
        root = &scene_.CreateGameObject("GameEntry");
    }
    // Install uses the component without a null check, so it is added for the bare object and for
    // a layout that lacks it.
    if (root->GetComponent<GameEntry>() == nullptr) {
        root->AddComponent<GameEntry>();
    }
    root_ = *root;
    return *root;
}

// The sections are callbacks, so each reads the state at the time of its call. Those that need the
// scene capture this, and the launcher has to live as long as the dump may call them.
void GameLauncher::AddDumpSections(framework::StateDump& dump) const {
    dump.SetSection("player", &GameLauncher::PlayerSection);
    dump.SetSection("tables", &GameLauncher::TablesSection);
    dump.SetSection("loading", &GameLauncher::LoadingSection);
    dump.SetSection("msgbox", &GameLauncher::MsgBoxSection);
    dump.SetSection("grid", &EntityDump::GridSection);
    dump.SetSection("projectiles", &EntityDump::ProjectilesSection);
    dump.SetEntityDetails(&EntityDump::Details);
    dump.SetSection("camera", [this] { return CameraSection(scene_); });
    dump.SetSection("hud", [this] { return HudDump::HudSection(scene_); });
    dump.SetSection("ads", &HudDump::AdsSection);
    dump.SetSection("labels", [this] { return HudDump::LabelsSection(scene_); });
    dump.SetSection("alerts", [this] { return HudDump::AlertsSection(scene_); });
    dump.SetSection("connection", &GameLauncher::ConnectionSection);
}

// ConnectionKeeper does not clear the last error on success, so a connected state can appear
// beside the reason of an earlier loss.
nlohmann::json GameLauncher::ConnectionSection() {
    const ConnectionStatus& status = ConnectionStatus::Instance();
    return {{"state", ConnectionStatus::Name(status.state)},
            {"reconnects", status.reconnects},
            {"rejoins", status.rejoins},
            {"last_error", status.lastError.empty() ? nlohmann::json(nullptr)
                                                    : nlohmann::json(status.lastError)}};
}

// An entity id of 0 stands for a player not yet received. The two ids are added after the
// conversion and would replace keys of the same name.
nlohmann::json GameLauncher::PlayerSection() {
    const PlayerData& player = PlayerData::Instance();
    if (player.EntityId == 0) {
        return nullptr;
    }
    nlohmann::json section = ToJson(player.Propertys);
    section["EntityId"] = player.EntityId;
    section["EntityDBID"] = player.EntityDBID;
    return section;
}

// Gives the row count under each table's name, so a map table with 12 rows appears as 12. Readers
// of other types are left out.
nlohmann::json GameLauncher::TablesSection() {
    nlohmann::json tables = nlohmann::json::object();
    for (const auto& [name, reader] : ProcedureInit::ConfigDict) {
        if (const auto* map = dynamic_cast<const MapCfgReader*>(reader.get())) {
            tables[name] = map->datas.size();
        } else if (const auto* role = dynamic_cast<const RoleCfgReader*>(reader.get())) {
            tables[name] = role->datas.size();
        }
    }
    return tables;
}

nlohmann::json GameLauncher::LoadingSection() {
    // Readiness is checked before the services are asked, since a dump may be taken while they are
    // not set up.
    const UILoading* loading = GameEntry::Ready() ? GameEntry::Loading() : nullptr;
    if (loading == nullptr) {
        return nullptr;
    }
    return {{"visible", loading->Visible()},
            {"progress", loading->Value()},
            {"caption", loading->CaptionText()}};
}

nlohmann::json GameLauncher::CameraSection(const engine::Scene& scene) {
    const auto* follower = scene.FindObjectOfType<CameraFollower>();
    if (follower == nullptr) {
        return nullptr;
    }
    const engine::Vector3 p = follower->GetTransform().Position();
    const engine::Vector3 e = follower->GetTransform().EulerAngles();
    return {{"position", {p.x, p.y, p.z}},
            {"euler", {e.x, e.y, e.z}},
            {"following", follower->Following()}};
}

// Gives the text of the open box. A serial of 0 means no box; a serial whose form cannot be found,
// or whose logic is not a UIMsgBox, also gives null.
nlohmann::json GameLauncher::MsgBoxSection() {
    const int serial = MsgBoxManager::Instance().CurMsgBox;
    if (!GameEntry::Ready() || serial == 0) {
        return nullptr;
    }
    const framework::UIForm* form = GameEntry::UI().GetUIForm(serial);
    const auto* box = form != nullptr ? dynamic_cast<const UIMsgBox*>(form->Logic()) : nullptr;
    return box != nullptr ? nlohmann::json(box->Param().Content) : nlohmann::json(nullptr);
}
