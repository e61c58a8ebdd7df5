/*
 * Registers the canvas with the UI system while enabled and finds its sorting order through its
 * parents.
 */
#include "engine/ui/canvas.h"

#include "engine/core/application.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

void Canvas::OnEnable() {
    if (auto* ui = App().services().Get<UiSystem>())
        ui->Add(*this);
}

void Canvas::OnDisable() {
    if (auto* ui = App().services().Get<UiSystem>())
        ui->Remove(*this);
}

Canvas* Canvas::ParentCanvas() const {
    const Transform* parent = GetTransform().Parent();
    return parent ? parent->GetGameObject().GetComponentInParent<Canvas>(true) : nullptr;
}

int Canvas::EffectiveSortingOrder() const {
    const Canvas* c = this;
    // Ends at a root canvas at the latest, since a root sorts itself. Nested order 9 without
    // override under root order 5 gives 5.
    while (!c->SortsItself())
        c = c->ParentCanvas();
    return c->sortingOrder;
}

}  // namespace engine
