#pragma once

#include <any>

#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "game/ui/ui_form_base.h"

// The form of the pawns' name labels. Its opening tells the game procedure that the world
// may be entered; the labels themselves come with the label issue's item logic.
class UIPawnTop final : public engine::Cloneable<UIPawnTop, UIFormBase> {
public:
    // Set in the layout.
    engine::Ref<engine::GameObject> itemTemplate;

    void OnOpen(const std::any& userData) override;
};
