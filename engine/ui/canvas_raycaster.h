#pragma once

#include "engine/input/pointer_raycaster.h"
#include "engine/scene/component.h"

namespace engine {

// Lets the pointer reach the widgets of the canvas on its object; canvases without one are
// seen but not touched. Canvases of higher sorting order are asked first.
class CanvasRaycaster final : public Cloneable<CanvasRaycaster>, public PointerRaycaster {
public:
    void OnEnable() override;
    void OnDisable() override;

    int Priority() const override;
    PointerHandler* HitTest(const Vector2& screenPosition) override;
};

}  // namespace engine
