/*
 * Moves a panel with the pointer by moving its pivot. The start of a drag puts the pivot under the
 * pointer, and each later move sets the clamped pointer position as the panel's position. OnDrag
 * therefore depends on the pivot that OnBeginDrag left behind and on the size measured in Awake.
 */
#include "game/ui/ui_drag_panel.h"

#include "engine/core/application.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"

void UIDragPanel::Awake() {
    rectTran = GetGameObject().GetComponent<engine::RectTransform>();
    engine::RectTransform* rect = rectTran.Get();
    if (rect == nullptr) {
        return;
    }
    if (zeroPivot) {
        rect->pivot = {0.0f, 0.0f};
    }
    // Measured once; a later change of the rect's size is not followed by the clamping.
    panelSize = rect->Size();
}

void UIDragPanel::OnBeginDrag(const engine::PointerEventData& e) {
    engine::RectTransform* rect = rectTran.Get();
    const engine::Transform* parent = GetTransform().Parent();
    if (rect == nullptr || parent == nullptr ||
        parent->GetGameObject().GetComponentInParent<engine::Canvas>(true) == nullptr ||
        panelSize.x <= 0.0f || panelSize.y <= 0.0f) {
        return;
    }
    // The point under the finger becomes the pivot, so the panel does not jump.
    const engine::Vector2 corner = rect->Position() - rect->pivot * panelSize;
    // A panel 200 wide at x 300 with pivot 0.5 has its corner at 200. A press at 250 gives pivot
    // 0.25 and position 250, and the corner stays at 200.
    rect->pivot = (e.position - corner) / panelSize;
    rect->SetPosition(e.position);
}

void UIDragPanel::OnDrag(const engine::PointerEventData& e) {
    engine::RectTransform* rect = rectTran.Get();
    if (rect == nullptr) {
        return;
    }
    const engine::Vector2 screen = ScreenSize();
    rect->SetPosition({ClampAxis(e.position.x, panelSize.x, rect->pivot.x, screen.x),
                       ClampAxis(e.position.y, panelSize.y, rect->pivot.y, screen.y)});
}

void UIDragPanel::OnEndDrag(const engine::PointerEventData& e) {
    if (dragEndCallback) {
        dragEndCallback(e.position);
    }
}

void UIDragPanel::AddDragEndCallback(DragEndCallback callback) {
    if (callback) {
        dragEndCallback = std::move(callback);
    }
}

float UIDragPanel::ClampAxis(float pointer, float size, float pivot, float screen) {
    // For size 200, pivot 0.25 and screen 1000 the pivot may sit between 50 and 850: a pointer at
    // 900 yields 850, one at 20 yields 50.
    if (pointer + size * (1.0f - pivot) > screen) {
        return screen - size * (1.0f - pivot);
    }
    if (pointer - pivot * size < 0.0f) {
        return pivot * size;
    }
    return pointer;
}

engine::Vector2 UIDragPanel::ScreenSize() const {
    const engine::UiSystem* ui = App().services().Get<engine::UiSystem>();
    return ui != nullptr ? ui->ScreenSize() : engine::Vector2{0.0f};
}
