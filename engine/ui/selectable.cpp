/*
 * Combines the conditions for taking input, and drops the input system's hold on the widget when
 * it is disabled, if that service exists.
 */
#include "engine/ui/selectable.h"

#include "engine/core/application.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas_group.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::InteractableAt(GetGameObject());
}

void Selectable::OnDisable() {
    if (auto* input = App().services().Get<InputSystem>())
        input->Forget(*this);
}

}  // namespace engine
