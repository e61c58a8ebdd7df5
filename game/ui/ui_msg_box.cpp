/*
 * Shows one set of message parameters and runs their callbacks. OnOpen chooses the parameters, the
 * OK button closes the form, and OnClose drops them before the close callback runs.
 */
#include "game/ui/ui_msg_box.h"

#include "engine/core/log.h"
#include "game/ui/msg_box_manager.h"

void UIMsgBox::OnInit(const std::any& userData) {
    UIFormBase::OnInit(userData);
    if (engine::Button* button = okBtn.Get()) {
        button->AddListener([this] { OnClickOkBtn(); });
    } else {
        spdlog::error("UIMsgBox layout has no OK button");
    }
}

void UIMsgBox::OnOpen(const std::any& userData) {
    UIFormBase::OnOpen(userData);
    MsgBoxParam shown;
    if (const auto* given = std::any_cast<MsgBoxParam>(&userData)) {
        shown = *given;
    }
    // A pending message wins over the one passed in; with neither, the box shows default
    // parameters.
    if (auto pending = MsgBoxManager::Instance().TakePending()) {
        shown = std::move(*pending);
    }
    UpdateData(shown);
}

void UIMsgBox::OnClose(bool isShutdown, const std::any& userData) {
    UIFormBase::OnClose(isShutdown, userData);
    // The callback is moved out and the parameters are reset before it is called, so a callback
    // that opens the box again does not have its new parameters wiped.
    const auto closed = std::move(param.CloseCallback);
    param = {};
    MsgBoxManager::Instance().CloseMsgBox(*this);
    if (closed) {
        closed();
    }
}

void UIMsgBox::UpdateData(const MsgBoxParam& next) {
    param = next;
    if (engine::Text* text = content.Get()) {
        text->text = param.Content;
    }
}

void UIMsgBox::OnClickOkBtn() {
    // Closing clears the parameters; the OK action runs after the close.
    const auto ok = param.OkCallback;
    Close();
    if (ok) {
        ok();
    }
}
