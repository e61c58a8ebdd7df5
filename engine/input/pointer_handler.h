#pragma once

#include "engine/math/math.h"

namespace engine {

struct PointerEventData {
    int pointerId = 0;
    Vector2 position{0.0f};
    Vector2 pressPosition{0.0f};
    Vector2 delta{0.0f};  // since the previous event of this pointer
    bool dragging = false;
};

// What a widget implements to receive the pointer (joystick, drag panel, buttons). Routed by
// InputSystem to the handler its raycasters find under the pointer when it goes down; that
// handler keeps the pointer until it goes up.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData& /*e*/) {}
    virtual void OnBeginDrag(const PointerEventData& /*e*/) {}
    virtual void OnDrag(const PointerEventData& /*e*/) {}
    virtual void OnEndDrag(const PointerEventData& /*e*/) {}
    virtual void OnPointerUp(const PointerEventData& /*e*/) {}
    // Up over the handler that took the down.
    virtual void OnPointerClick(const PointerEventData& /*e*/) {}
};

}  // namespace engine
