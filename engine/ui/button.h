#pragma once

#include <functional>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine {

// Clicks when a press that began on it is released over it. Tints its target graphic while
// pressed and while not interactable.
class Button final : public Cloneable<Button, Selectable> {
public:
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // The graphic on the same object when not set.
    Ref<Graphic> targetGraphic;

    void AddListener(std::function<void()> onClick);
    void RemoveAllListeners() { listeners_.clear(); }
    // A click from code or a script; ignored while not interactable.
    void Press();
    bool IsPressed() const { return pressed_; }

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;

private:
    std::vector<std::function<void()>> listeners_;
    bool pressed_ = false;
};

}  // namespace engine
