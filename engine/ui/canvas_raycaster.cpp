/*
 * Registers with the input system while enabled and passes hit tests for its object's canvas to
 * the UI system.
 */
#include "engine/ui/canvas_raycaster.h"

#include "engine/core/application.h"
#include "engine/input/input_system.h"
#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

namespace engine {

void CanvasRaycaster::OnEnable() {
    if (auto* input = App().services().Get<InputSystem>())
        input->AddRaycaster(*this);
}

void CanvasRaycaster::OnDisable() {
    if (auto* input = App().services().Get<InputSystem>())
        input->RemoveRaycaster(*this);
}

int CanvasRaycaster::Priority() const {
    const Canvas* canvas = GetComponent<Canvas>();
    // Asks for the effective order, so a nested canvas ranks with the parent it is drawn in.
    return canvas ? canvas->EffectiveSortingOrder() : 0;
}

PointerHandler* CanvasRaycaster::HitTest(const Vector2& screenPosition) {
    Canvas* canvas = GetComponent<Canvas>();
    auto* ui = App().services().Get<UiSystem>();
    // A missing or inactive canvas, or no UI system, counts as no hit.
    if (!canvas || !canvas->IsActiveAndEnabled() || !ui)
        return nullptr;
    return ui->Raycast(*canvas, screenPosition);
}

}  // namespace engine
