#include "game/ui/ui_game.h"

#include "game/services/game_entry.h"
#include "game/ui/ui_loading.h"

void UIGame::OnOpen(const std::any& userData) {
    UIFormBase::OnOpen(userData);
    if (UILoading* loading = GameEntry::Loading()) {
        loading->AddTargetValue(LoadingShare);
    }
}
