#pragma once

#include "engine/render/render_frame.h"

namespace engine {

// Draws collected frames: the GL backend in windowed runs, NullRenderer headless.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(const RenderFrame& frame) = 0;
};

// Draws nothing; keeps the last frame so that tests can see what would be drawn.
class NullRenderer final : public Renderer {
public:
    void Render(const RenderFrame& frame) override {
        last_ = frame;
        ++frames_;
    }
    const RenderFrame& LastFrame() const { return last_; }
    int FrameCount() const { return frames_; }

private:
    RenderFrame last_;
    int frames_ = 0;
};

}  // namespace engine
