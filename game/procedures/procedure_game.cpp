/*
 * Runs the game scene, from loading it to play and through reconnects. Entry is a chain of events:
 * the loaded scene opens UIPawnTop, that panel's arrival asks the keeper to enter the world, the
 * server's EnterCellOk shows the player's entity, and the shown entity opens UIGame. The same
 * EnterCellOk comes after a reconnect, where a pawn already present is kept and moved.
 * playerEntityId is the local id that ties these steps together, with 0 for no pawn yet.
 */
#include "game/procedures/procedure_game.h"

#include "engine/core/log.h"
#include "framework/entity/entity.h"
#include "framework/scene/scene_events.h"
#include "framework/ui/ui_form.h"
#include "game/network/event_args.h"
#include "game/network/msg_helper.h"
#include "game/services/asset_utility.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/services/sound_configs.h"
#include "game/ui/camera_follower.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_loading.h"
#include "game/world/config/config_tables.h"
#include "game/world/config/map_cfg_reader.h"
#include "game/world/entities/entity_id_map.h"
#include "game/world/entities/pawn_entity.h"
#include "game/world/entities/player_entity.h"
#include "game/world/map/map_block_data.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"

namespace {

// What each step of the entry chain adds to the loading bar's target; one pass through all three
// adds 0.4.
constexpr float kUIPawnTopShare = 0.2f;
constexpr float kEnterCellShare = 0.1f;
constexpr float kPlayerShownShare = 0.1f;

}  // namespace

void ProcedureGame::OnInit(framework::ProcedureManager& owner) {
    ProcedureBase::OnInit(owner);
    EntityIDMap::Init();
    engine::LayerNames* layers = GameEntry::Layers();
    engine::PhysicsSystem* physics = GameEntry::Physics();
    // Add gives a negative index on failure. Roles then keep colliding with each other, as the
    // rule below needs the named layer.
    if (layers == nullptr || layers->Add(RoleLayer) < 0) {
        spdlog::error("ProcedureGame: the layer {} cannot be named", RoleLayer);
        return;
    }
    if (physics != nullptr) {
        // Pawns pass through one another; their collisions with other layers are left as they are.
        physics->SetLayerCollision(*layers, RoleLayer, RoleLayer, false);
    }
}

void ProcedureGame::OnEnter(framework::ProcedureManager& owner) {
    ProcedureBase::OnEnter(owner);
    using framework::GameEventArgs;
    // The subscriptions come before LoadScene at the end, so that no event of the entry chain can
    // arrive without a listener.
    eventHelper = std::make_unique<EventHelper>(GameEntry::Event());
    eventHelper->Subscribe(framework::LoadSceneSuccessEventArgs::EventId,
                           [this](void*, const GameEventArgs& e) { OnSceneLoadSuccess(e); });
    eventHelper->Subscribe(Constant::EventDef::PlayerEntityShow,
                           [this](void*, const GameEventArgs& e) { OnPlayerEntityShow(e); });
    eventHelper->Subscribe(Constant::UIEventDef::PawnTopPanelLoaded,
                           [this](void*, const GameEventArgs& e) { OnUIPawnTopLoaded(e); });
    eventHelper->Subscribe(ptm::Cmd_EnterCellOk,
                           [this](void*, const GameEventArgs& e) { OnEnterCellOk(e); });
    eventHelper->Subscribe(ptm::Cmd_AdRewardResp,
                           [this](void*, const GameEventArgs& e) { OnAdReward(e); });
    eventHelper->Subscribe(ptm::Cmd_UseSkillResp,
                           [this](void*, const GameEventArgs& e) { OnUseSkill(e); });
    eventHelper->Subscribe(ptm::Cmd_ReliveResp,
                           [this](void*, const GameEventArgs& e) { OnRelive(e); });
    // Left open by the entry chain: a scene that fails to load says so under the bar.
    eventHelper->Subscribe(framework::LoadSceneFailureEventArgs::EventId,
                           [this](void*, const GameEventArgs& e) { OnSceneLoadFailure(e); });

    MapBlockData::SetCurrent(
        std::make_shared<MapBlockData>(ConfigTables::Get<MapCfgReader>("MapCfg")));
    entityMgr = std::make_unique<EntityAOIMgr>(GameEntry::Event(), GameEntry::Entity());
    // An id from an earlier visit would make OnEnterCellOk look for a pawn of that visit, so each
    // entry starts without one.
    playerEntityId = 0;
    keeper = std::make_unique<ConnectionKeeper>(ConnectionKeeper::Hooks{
        [this] { OnConnectionLost(); }, [this] { OnSessionBack(); }, [this] { OnPlayingAgain(); }});
    GameEntry::Scene().LoadScene(AssetUtility::GetSceneAsset("Game"), 0);
}

void ProcedureGame::OnUpdate(framework::ProcedureManager& owner, float elapsedSeconds,
                             float realElapsedSeconds) {
    ProcedureBase::OnUpdate(owner, elapsedSeconds, realElapsedSeconds);
    if (keeper) {
        // The keeper's pauses and limits are in real seconds, so it gets the real time and not
        // elapsedSeconds.
        keeper->OnUpdate(realElapsedSeconds);
    }
}

void ProcedureGame::OnLeave(framework::ProcedureManager& owner, bool isShutdown) {
    // The keeper lets go of the channel before the network manager takes it down.
    keeper.reset();
    ProcedureBase::OnLeave(owner, isShutdown);
}

void ProcedureGame::OnConnectionLost() {
    ShowReconnecting(true);
}

// Runs once the player data is stored but before the enter request, so the old view is gone before
// the server sends the new one.
void ProcedureGame::OnSessionBack() {
    KeepOnlyThePlayer();
}

// Clears the view down to the local pawn and binds that pawn to the current server id. It runs
// twice in a reconnect that enters the world, at the new session and at EnterCellOk; the second
// time the binding is already right.
void ProcedureGame::KeepOnlyThePlayer() {
    framework::EntityManager& entities = GameEntry::Entity();
    // A pawn still loading counts as shown, or it would be dropped here and requested a second
    // time.
    const bool playerShown = playerEntityId != 0 && (entities.HasEntity(playerEntityId) ||
                                                     entities.IsLoadingEntity(playerEntityId));
    // The pawn to keep is named by its old server id, so this has to come before Rebind. If local
    // id 7 is bound to 100 and the new session gives 205, the drop spares 100 and then 7 is bound
    // to 205.
    entityMgr->DropRemoteEntities(playerShown ? EntityIDMap::GetID(playerEntityId) : 0);
    if (playerShown) {
        EntityIDMap::Rebind(playerEntityId, PlayerData::Instance().EntityId);
    }
}

void ProcedureGame::OnPlayingAgain() {
    ShowReconnecting(false);
}

// Puts the notice on each open UIGame form, and on the loading screen just when no such form
// exists and the screen is visible. Taking the notice off there means showing the plain loading
// screen again.
void ProcedureGame::ShowReconnecting(bool shown) {
    bool onHud = false;
    for (framework::UIForm* form :
         GameEntry::UI().GetUIForms(AssetUtility::GetUIFormAsset("UIGame"))) {
        if (auto* hud = dynamic_cast<UIGame*>(form->Logic())) {
            hud->SetReconnecting(shown);
            onHud = true;
        }
    }
    UILoading* loading = GameEntry::Loading();
    if (onHud || loading == nullptr || !loading->Visible()) {
        return;
    }
    // Still entering: the loading screen carries the notice.
    if (shown) {
        loading->ShowNotice(GameEntry::Localization().GetString(ReconnectingKey));
    } else {
        loading->Show();
    }
}

void ProcedureGame::OnSceneLoadSuccess(const framework::GameEventArgs&) {
    // The entry goes on in OnUIPawnTopLoaded once this panel has loaded.
    GameEntry::UI().OpenUIForm(AssetUtility::GetUIFormAsset("UIPawnTop"), MainGroup);
    PlayBgm();
}

void ProcedureGame::OnSceneLoadFailure(const framework::GameEventArgs& e) {
    const auto& failed = static_cast<const framework::LoadSceneFailureEventArgs&>(e);
    spdlog::error("ProcedureGame: scene '{}' failed to load: {}", failed.sceneAssetName,
                  failed.errorMessage);
    if (UILoading* loading = GameEntry::Loading()) {
        loading->ShowFailure(failed.sceneAssetName);
    }
}

void ProcedureGame::OnUIPawnTopLoaded(const framework::GameEventArgs&) {
    // The camera used during startup is switched off now that the game scene is up.
    if (engine::Camera* camera = GameEntry::InitCamera()) {
        camera->GetGameObject().SetActive(false);
    }
    AddLoading(kUIPawnTopShare);
    if (keeper) {
        // If the link is down at this moment, the keeper remembers the request and sends it after
        // the reconnect.
        keeper->RequestEnter();
    }
    PlayBgm();
}

void ProcedureGame::OnEnterCellOk(const framework::GameEventArgs& e) {
    const auto* message = EventHelper::GetUserData<ptm::EnterCellOk>(e);
    if (message == nullptr) {
        return;
    }
    PlayerData& player = PlayerData::Instance();
    // Every enter is followed by the whole view: what was seen before goes, the local pawn
    // stays, under the server id of this session.
    KeepOnlyThePlayer();
    // Comes after the old view is cleared, because OnEntered may end the reconnect and let play go
    // on.
    if (keeper) {
        keeper->OnEntered();
    }
    framework::EntityManager& entities = GameEntry::Entity();
    // A pawn kept through a reconnect is moved to the server's position; showing it again would
    // give the player two.
    if (playerEntityId != 0 &&
        (entities.HasEntity(playerEntityId) || entities.IsLoadingEntity(playerEntityId))) {
        if (framework::Entity* entity = entities.GetEntity(playerEntityId)) {
            if (auto* pawn = dynamic_cast<PawnEntity*>(entity->Logic())) {
                pawn->Teleport(MsgHelper::ToVector3(message->pos()));
            }
        }
        return;
    }
    // The login's id, not the message's: every later message names the player by it.
    playerEntityId = EntityIDMap::GetNewID(player.EntityId);
    // The player's record is the player data's own, shared and never freed.
    std::shared_ptr<Propertys> record(&player.Propertys, [](Propertys*) {});
    entities.ShowEntity(playerEntityId, framework::EntityLogicType::Of<PlayerEntity>(),
                        AssetUtility::GetEntityAsset("Role"), Constant::EntityGroup::Pawn,
                        framework::ResourceManager::kDefaultPriority,
                        PawnEntity::PawnInitParam(MsgHelper::ToVector3(message->pos()), record));
    AddLoading(kEnterCellShare);
}

// Receives the entity through the event's user data. If the event or the type stored in it is
// another, shown stays null: the stored player reference becomes empty and the camera step is
// skipped, but the HUD still opens.
void ProcedureGame::OnPlayerEntityShow(const framework::GameEventArgs& e) {
    PlayerEntity* const* shown = nullptr;
    if (const auto* args = dynamic_cast<const EventArgs*>(&e)) {
        shown = std::any_cast<PlayerEntity*>(&args->UserData.object);
    }
    PlayerEntity* player = shown != nullptr ? *shown : nullptr;
    PlayerData::Instance().Entity = engine::Ref<PlayerEntity>(player);
    // The follower lives with the forms, above the pawn; the procedure introduces them.
    engine::Camera* camera = player != nullptr ? player->mainCamera.Get() : nullptr;
    if (auto* follower =
            camera != nullptr ? camera->GetGameObject().GetComponent<CameraFollower>() : nullptr) {
        follower->SetPlayerTransform(player->GetGameObject());
    }
    GameEntry::UI().OpenUIForm(AssetUtility::GetUIFormAsset("UIGame"), MainGroup);
    AddLoading(kPlayerShownShare);
}

void ProcedureGame::OnAdReward(const framework::GameEventArgs&) {}

void ProcedureGame::OnUseSkill(const framework::GameEventArgs& e) {
    const auto* message = EventHelper::GetUserData<ptm::UseSkillResp>(e);
    if (message == nullptr) {
        return;
    }
    framework::Entity* entity =
        GameEntry::Entity().GetEntity(EntityIDMap::GetID(message->spellerentityid()));
    auto* pawn = entity != nullptr ? dynamic_cast<PawnEntity*>(entity->Logic()) : nullptr;
    if (pawn == nullptr) {
        spdlog::error("找不到实体");
        return;
    }
    pawn->DoSkill(*message);
}

void ProcedureGame::OnRelive(const framework::GameEventArgs& e) {
    const auto* message = EventHelper::GetUserData<ptm::ReliveResp>(e);
    if (message == nullptr) {
        return;
    }
    framework::Entity* entity = EntityIDMap::GetEntity(GameEntry::Entity(), message->entityid());
    // An entity that is not present, or has no object yet, is skipped without a log entry, unlike
    // in OnUseSkill.
    if (entity == nullptr || entity->Handle() == nullptr) {
        return;
    }
    // The position is set before SetLive, so the pawn comes alive at its new place and not where
    // it died.
    entity->Handle()->GetTransform().SetPosition(MsgHelper::ToVector3(message->newpos()));
    if (auto* pawn = dynamic_cast<PawnEntity*>(entity->Logic())) {
        pawn->SetLive(static_cast<std::int32_t>(message->roleid()));
    }
}

// The client can run without a loading screen, as when the root layout fails to load, so a missing
// one is skipped.
void ProcedureGame::AddLoading(float share) {
    if (UILoading* loading = GameEntry::Loading()) {
        loading->AddTargetValue(share);
    }
}

// Called both when the scene and when the pawn panel has loaded. The check covers a sound still
// loading as well as one playing, so the second call does not start the music twice; a serial of 0
// means none was started.
void ProcedureGame::PlayBgm() {
    framework::SoundManager& sound = GameEntry::Sound();
    if (bgmSerial != 0 && (sound.IsPlayingSound(bgmSerial) || sound.IsLoadingSound(bgmSerial))) {
        return;
    }
    bgmSerial = SoundConfigs::PlayBgm();
}
