#pragma once

#include <string>

#include "engine/math/math.h"

namespace engine {

// The surface frames are shown on; the SDL window also feeds input.
class Window {
public:
    virtual ~Window() = default;
    virtual Vector2 Size() const = 0;
    // Handles the platform's pending events; called once per frame before input is read.
    virtual void PumpEvents() = 0;
    virtual bool CloseRequested() const = 0;
    virtual void Present() = 0;
    virtual void SetTitle(const std::string& title) = 0;
};

}  // namespace engine
