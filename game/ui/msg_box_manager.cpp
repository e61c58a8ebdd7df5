/*
 * Sends a request to the open box, to a slot kept for a loading box, or to a newly opened form.
 * CurMsgBox holds the form's serial id and decides the path; 0 means there is no box.
 */
#include "game/ui/msg_box_manager.h"

#include "framework/ui/ui_form.h"
#include "game/services/asset_utility.h"
#include "game/services/game_entry.h"
#include "game/ui/ui_msg_box.h"

MsgBoxManager& MsgBoxManager::Instance() {
    static MsgBoxManager instance;
    return instance;
}

void MsgBoxManager::Show(const MsgBoxParam& param) {
    framework::UIManager& ui = GameEntry::UI();
    if (CurMsgBox != 0) {
        if (const framework::UIForm* form = ui.GetUIForm(CurMsgBox)) {
            if (auto* box = dynamic_cast<UIMsgBox*>(form->Logic())) {
                box->UpdateData(param);
                return;
            }
        }
        if (ui.IsLoadingUIForm(CurMsgBox)) {
            // The box applies the newest request when it opens.
            pending_ = param;
            return;
        }
        // The box failed to open: a new one may.
    }
    // A request left over from a box that failed must not replace this newer one.
    pending_.reset();
    CurMsgBox = ui.OpenUIForm(AssetUtility::GetUIFormAsset(FormName), GroupName, param);
}

void MsgBoxManager::CloseMsgBox(UIMsgBox&) {
    CurMsgBox = 0;
}

std::optional<MsgBoxParam> MsgBoxManager::TakePending() {
    std::optional<MsgBoxParam> pending = std::move(pending_);
    // A moved-from optional still holds a value, so only the reset empties the slot.
    pending_.reset();
    return pending;
}

void MsgBoxManager::Reset() {
    CurMsgBox = 0;
    pending_.reset();
}
