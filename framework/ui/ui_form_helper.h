#pragma once

#include "engine/scene/game_object.h"
#include "framework/resource/asset.h"
#include "framework/ui/ui_form_logic.h"

namespace framework {

class UIGroup;

// Makes and destroys form instances: how a form template becomes objects.
class IUIFormHelper {
public:
    virtual ~IUIFormHelper() = default;
    // The instance's root object, inactive; null (with an error line) when it cannot be built.
    virtual engine::GameObject* InstantiateUIForm(const Asset& formAsset, UIGroup& group) = 0;
    // The form logic on the instance; null when the template carries none.
    virtual UIFormLogic* GetUIFormLogic(engine::GameObject& instance) = 0;
    virtual void ReleaseUIForm(engine::GameObject& instance) = 0;
};

}  // namespace framework
