#pragma once

#include <memory>

#include "game/network/event_helper.h"
#include "game/procedures/connection_keeper.h"
#include "game/procedures/procedure_base.h"
#include "game/world/entities/entity_aoi_mgr.h"

// The last procedure of the chain: the player in the world. Entry runs as a chain of events
// (scene loaded, label form open, enter answered, player shown, HUD open); it stays active for
// the rest of the run. A dropped connection freezes the world under a notice while the keeper
// brings the link back; every EnterCellOk then rebuilds the world around the same local pawn.
class ProcedureGame final : public ProcedureBase {
public:
    static constexpr const char* RoleLayer = "RoleLayer";
    static constexpr const char* MainGroup = "Main";

    void OnInit(framework::ProcedureManager& owner) override;
    static constexpr const char* ReconnectingKey = "UIGame.Reconnecting";

    void OnEnter(framework::ProcedureManager& owner) override;
    void OnUpdate(framework::ProcedureManager& owner, float elapsedSeconds,
                  float realElapsedSeconds) override;
    void OnLeave(framework::ProcedureManager& owner, bool isShutdown) override;

private:
    void OnSceneLoadSuccess(const framework::GameEventArgs& e);
    void OnSceneLoadFailure(const framework::GameEventArgs& e);
    void OnPlayerEntityShow(const framework::GameEventArgs& e);
    void OnUIPawnTopLoaded(const framework::GameEventArgs& e);
    void OnEnterCellOk(const framework::GameEventArgs& e);
    void OnAdReward(const framework::GameEventArgs& e);
    void OnUseSkill(const framework::GameEventArgs& e);
    void OnRelive(const framework::GameEventArgs& e);
    void OnConnectionLost();
    void OnSessionBack();
    // Drops the view the server gave and maps the local pawn to the session's server id.
    void KeepOnlyThePlayer();
    void OnPlayingAgain();
    // The HUD shows the notice and takes no input while the link is down.
    void ShowReconnecting(bool shown);
    void AddLoading(float share);
    // The looping track plays once, however many steps of the entry ask for it.
    void PlayBgm();

    std::unique_ptr<EventHelper> eventHelper;
    std::unique_ptr<EntityAOIMgr> entityMgr;
    std::unique_ptr<ConnectionKeeper> keeper;
    // The local id of the local player's pawn once its show has started; 0 before.
    std::int32_t playerEntityId = 0;
    int bgmSerial = 0;
};
