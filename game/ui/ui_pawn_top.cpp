#include "game/ui/ui_pawn_top.h"

#include "game/network/event_args.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"

void UIPawnTop::OnOpen(const std::any& userData) {
    UIFormBase::OnOpen(userData);
    if (engine::GameObject* item = itemTemplate.Get()) {
        item->SetActive(false);
    }
    GameEntry::Event().Fire(this, std::make_shared<EventArgs>(
                                      Constant::UIEventDef::PawnTopPanelLoaded, EventUserData()));
}
