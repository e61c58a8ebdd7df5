#include "game/procedures/procedure_lobby.h"

#include "framework/procedure/procedure_manager.h"
#include "game/procedures/procedure_game.h"
#include "game/services/asset_utility.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "ptm/game.pb.h"

bool ProcedureLobby::HasNoName(const std::string& name) {
    return name.empty() || name == "nil";
}

void ProcedureLobby::OnEnter(framework::ProcedureManager& owner) {
    ProcedureBase::OnEnter(owner);
    bEnterWorld = false;
    if (HasNoName(PlayerData::Instance().Propertys.Name)) {
        GameEntry::UI().OpenUIForm(AssetUtility::GetUIFormAsset(SetNameForm), SetNameGroup);
    } else {
        bEnterWorld = true;
    }
    eventHelper = std::make_unique<EventHelper>(GameEntry::Event());
    eventHelper->Subscribe(
        ptm::Cmd_SetPlayerNameResp,
        [this](void*, const framework::GameEventArgs& e) { OnSetPlayerNameResp(e); });
}

void ProcedureLobby::OnUpdate(framework::ProcedureManager& owner, float elapsedSeconds,
                              float realElapsedSeconds) {
    ProcedureBase::OnUpdate(owner, elapsedSeconds, realElapsedSeconds);
    if (bEnterWorld) {
        owner.ChangeState<ProcedureGame>();
        bEnterWorld = false;
    }
}

void ProcedureLobby::OnSetPlayerNameResp(const framework::GameEventArgs& e) {
    const auto* message = EventHelper::GetUserData<ptm::SetPlayerNameResp>(e);
    if (message == nullptr || message->err() != ptm::NoneError) {
        return;
    }
    // The server's sync of the new name comes in the same burst and may be delivered before
    // the game procedure listens for it; the answer carries the accepted name too.
    if (!message->playername().empty()) {
        PlayerData::Instance().Propertys.Name = message->playername();
    }
    bEnterWorld = true;
}

void ProcedureLobby::OnLeave(framework::ProcedureManager& owner, bool isShutdown) {
    ProcedureBase::OnLeave(owner, isShutdown);
    if (eventHelper) {
        eventHelper->OnDestroy();
    }
    // The naming dialog goes with the lobby, still open or not.
    if (GameEntry::Ready()) {
        GameEntry::UI().CloseAllLoadedUIForms();
    }
}
