#pragma once

#include "engine/render/renderer.h"

namespace engine {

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
