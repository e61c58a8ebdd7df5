/*
 * Collects UI geometry in the frame's shared vertex array and describes it as texture batches.
 * AddQuad makes six vertices and passes them to Add, which asks OffScreen before appending.
 * Batches follow call order.
 */
#include "engine/ui/ui_mesh_builder.h"

namespace engine {

// Needs a non-empty list, which Add checks first. It tests one bounding box around all the
// vertices, so a list is kept or dropped whole.
bool UiMeshBuilder::OffScreen(const std::vector<RenderFrame::UiVertex>& triangles) const {
    Vector2 min = triangles.front().position, max = min;
    for (const auto& v : triangles) {
        min = glm::min(min, v.position);
        max = glm::max(max, v.position);
    }
    const Vector2 screen = frame_.screenSize;
    return max.x < 0.0f || max.y < 0.0f || min.x > screen.x || min.y > screen.y;
}

void UiMeshBuilder::Add(const std::vector<RenderFrame::UiVertex>& triangles,
                        std::shared_ptr<const Bitmap> texture) {
    if (triangles.empty() || OffScreen(triangles))
        return;
    const int first = static_cast<int>(frame_.uiVertices.size());
    frame_.uiVertices.insert(frame_.uiVertices.end(), triangles.begin(), triangles.end());
    const int count = static_cast<int>(triangles.size());
    // Only the last batch can grow: textures A, B, A give three batches, which preserves the
    // drawing order.
    if (!frame_.uiBatches.empty() && frame_.uiBatches.back().texture == texture) {
        frame_.uiBatches.back().vertexCount += count;
        return;
    }
    frame_.uiBatches.push_back({std::move(texture), first, count});
}

void UiMeshBuilder::AddQuad(const Vector2& min, const Vector2& max, const Color& color,
                            std::shared_ptr<const Bitmap> texture, Vector2 uvMin, Vector2 uvMax) {
    // Screen y grows upwards but v grows downwards, so max.y pairs with uvMin.y.
    const RenderFrame::UiVertex tl{{min.x, max.y}, {uvMin.x, uvMin.y}, color};
    const RenderFrame::UiVertex tr{{max.x, max.y}, {uvMax.x, uvMin.y}, color};
    const RenderFrame::UiVertex bl{{min.x, min.y}, {uvMin.x, uvMax.y}, color};
    const RenderFrame::UiVertex br{{max.x, min.y}, {uvMax.x, uvMax.y}, color};
    Add({tl, bl, br, tl, br, tr}, std::move(texture));
}

}  // namespace engine
