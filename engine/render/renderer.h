#pragma once

#include "engine/render/render_frame.h"

namespace engine {

// Draws collected frames: the GL backend in windowed runs, NullRenderer headless.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(const RenderFrame& frame) = 0;
};

}  // namespace engine
