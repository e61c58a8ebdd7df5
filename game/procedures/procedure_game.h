#pragma once

#include <memory>

#include "game/network/event_helper.h"
#include "game/procedures/procedure_base.h"
#include "game/world/entities/entity_aoi_mgr.h"

// The last procedure of the chain: the player in the world. Entry runs as a chain of events
// (scene loaded, label form open, enter answered, player shown, HUD open); it stays active for
// the rest of the run.
class ProcedureGame final : public ProcedureBase {
public:
    static constexpr const char* RoleLayer = "RoleLayer";
    static constexpr const char* MainGroup = "Main";

    void OnInit(framework::ProcedureManager& owner) override;
    void OnEnter(framework::ProcedureManager& owner) override;

private:
    void OnSceneLoadSuccess(const framework::GameEventArgs& e);
    void OnSceneLoadFailure(const framework::GameEventArgs& e);
    void OnPlayerEntityShow(const framework::GameEventArgs& e);
    void OnUIPawnTopLoaded(const framework::GameEventArgs& e);
    void OnEnterCellOk(const framework::GameEventArgs& e);
    void OnAdReward(const framework::GameEventArgs& e);
    void OnUseSkill(const framework::GameEventArgs& e);
    void OnRelive(const framework::GameEventArgs& e);
    void AddLoading(float share);
    // The looping track plays once, however many steps of the entry ask for it.
    void PlayBgm();

    std::unique_ptr<EventHelper> eventHelper;
    std::unique_ptr<EntityAOIMgr> entityMgr;
    int bgmSerial = 0;
};
