#pragma once

#include "engine/input/pointer_handler.h"
#include "engine/math/math.h"

namespace engine {

// Finds the topmost handler under a screen position (the UI canvases implement it).
class PointerRaycaster {
public:
    virtual ~PointerRaycaster() = default;
    // Higher first.
    virtual int Priority() const = 0;
    virtual PointerHandler* HitTest(const Vector2& screenPosition) = 0;
};

}  // namespace engine
