#include "game/ui/ui_game.h"

#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/ui/ui_loading.h"
#include "game/world/entities/player_entity.h"

void UIGame::OnOpen(const std::any& userData) {
    UIFormBase::OnOpen(userData);
    PlayerEntity* player = PlayerData::Instance().Entity.Get();
    Joystick* stick = joystick.Get();
    if (stick != nullptr && player != nullptr && player->MoveComp() != nullptr) {
        // The stick reports a release when it is disabled, which may come after the pawn.
        stick->RegisterMoveCallBack([move = engine::Ref<MoveComponent>(player->MoveComp())](
                                        const engine::Vector2& drt, bool bStop) {
            if (MoveComponent* comp = move.Get()) {
                comp->LocalMoveCallback(drt, bStop);
            }
        });
    }
    if (UILoading* loading = GameEntry::Loading()) {
        loading->AddTargetValue(LoadingShare);
    }
}
