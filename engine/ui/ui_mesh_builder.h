#pragma once

#include <memory>
#include <vector>

#include "engine/render/render_frame.h"

namespace engine {

// Appends UI triangles to a frame, joining consecutive triangles of the same texture into
// one batch. Triangles wholly outside the frame's screen (labels of pawns out of view) are
// left out.
class UiMeshBuilder {
public:
    explicit UiMeshBuilder(RenderFrame& frame) : frame_(frame) {}

    void Add(const std::vector<RenderFrame::UiVertex>& triangles,
             std::shared_ptr<const Bitmap> texture = nullptr);
    // Two triangles; uv from the top-left (uvMin) to the bottom-right (uvMax).
    void AddQuad(const Vector2& min, const Vector2& max, const Color& color,
                 std::shared_ptr<const Bitmap> texture = nullptr, Vector2 uvMin = {0.0f, 0.0f},
                 Vector2 uvMax = {1.0f, 1.0f});

private:
    bool OffScreen(const std::vector<RenderFrame::UiVertex>& triangles) const;

    RenderFrame& frame_;
};

}  // namespace engine
