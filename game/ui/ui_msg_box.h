#pragma once

#include <any>

#include "engine/scene/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ui/msg_box_param.h"
#include "game/ui/ui_form_base.h"

// The message box form: a content text and one OK button.
class UIMsgBox final : public engine::Cloneable<UIMsgBox, UIFormBase> {
public:
    using MsgBoxParam = ::MsgBoxParam;

    // Set in the layout.
    engine::Ref<engine::Text> content;
    engine::Ref<engine::Button> okBtn;

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    // Replaces the content and both callbacks.
    void UpdateData(const MsgBoxParam& param);
    void OnClickOkBtn();

    const MsgBoxParam& Param() const { return param; }

private:
    MsgBoxParam param;
};
