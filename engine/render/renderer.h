#pragma once

#include "engine/render/render_frame.h"

namespace engine {

// Draws collected frames: the GL backend in windowed runs, NullRenderer headless.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(const RenderFrame& frame) = 0;
    // The frame just rendered, before it is presented; false where nothing is drawn.
    virtual bool ReadPixels(Bitmap& out) {
        (void)out;
        return false;
    }
};

}  // namespace engine
