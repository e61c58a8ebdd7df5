/*
 * Turns pointer events into listener calls and a tint. Down and up events set pressed_, which
 * LateUpdate turns into a colour, while clicks go through Press.
 */
#include "engine/ui/button.h"

#include "engine/scene/game_object.h"

namespace engine {

void Button::AddListener(std::function<void()> onClick) {
    // Calling an empty std::function throws, so none is stored.
    if (onClick)
        listeners_.push_back(std::move(onClick));
}

void Button::Press() {
    if (!IsInteractable())
        return;
    // A listener may add or clear listeners (a form closing itself).
    auto calls = listeners_;
    for (auto& call : calls)
        call();
}

void Button::Awake() {
    if (!targetGraphic)
        targetGraphic = GetComponent<Graphic>();
}

void Button::LateUpdate() {
    // Written each frame, so other changes to tint are overwritten; disabled wins over pressed.
    if (Graphic* g = targetGraphic.Get())
        g->tint = !IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Button::OnDisable() {
    // Otherwise a button disabled mid-press could come back looking pressed.
    pressed_ = false;
    Selectable::OnDisable();
}

void Button::OnPointerDown(const PointerEventData&) {
    pressed_ = IsInteractable();
}

void Button::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

}  // namespace engine
