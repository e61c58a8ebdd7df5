#pragma once

#include <any>

#include "engine/scene/ref.h"
#include "game/ui/joystick.h"
#include "game/ui/ui_form_base.h"

// The in-game HUD. Opening it hands the stick to the local pawn and completes the loading
// bar; its other controls are laid out with their fixed names and take no input yet.
class UIGame final : public engine::Cloneable<UIGame, UIFormBase> {
public:
    static constexpr float LoadingShare = 0.5f;

    // Set in the layout.
    engine::Ref<Joystick> joystick;

    void OnOpen(const std::any& userData) override;
};
