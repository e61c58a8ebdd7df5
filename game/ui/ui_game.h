#pragma once

#include <any>

#include "game/ui/ui_form_base.h"

// The in-game HUD. Opening it completes the loading bar; its controls are laid out with their
// fixed names and take no input yet.
class UIGame final : public engine::Cloneable<UIGame, UIFormBase> {
public:
    static constexpr float LoadingShare = 0.5f;

    void OnOpen(const std::any& userData) override;
};
