/*
 * Tests each draw's bounding sphere against the view frustum and estimates its size in pixels to
 * choose the mesh detail. The constructor derives all it needs from one frame, so a selector
 * serves that frame only.
 */
#include "engine/render/gl/draw_selector.h"

#include <algorithm>
#include <limits>

#include "engine/render/gl/primitive_geometry.h"

namespace engine {

DrawSelector::DrawSelector(const RenderFrame& frame, float lowDetailPixels)
    : viewProj_(frame.projection * frame.view),
      frustum_(viewProj_),
      pixelsPerUnit_(frame.projection[1][1] * frame.screenSize.y * 0.5f),
      depthSlope_(std::abs(frame.projection[2][3])),
      lowDetailPixels_(lowDetailPixels) {}

float DrawSelector::PixelsAcross(const Vector3& centre, float radius) const {
    const Matrix4& m = viewProj_;
    // The w row of the combined matrix, without computing the whole clip position.
    const float w = m[0][3] * centre.x + m[1][3] * centre.y + m[2][3] * centre.z + m[3][3];
    if (w - radius * depthSlope_ <= 0.0f)
        return std::numeric_limits<float>::infinity();
    // With a 60 degree view 720 pixels high, a radius of 0.5 at w = 10 gives about 62 pixels.
    return 2.0f * radius * std::abs(pixelsPerUnit_) / w;
}

float DrawSelector::MaxScale(const Matrix4& world) {
    return std::max({glm::length(Vector3(world[0])), glm::length(Vector3(world[1])),
                     glm::length(Vector3(world[2]))});
}

DrawSelector::Choice DrawSelector::Select(PrimitiveMesh mesh, const Matrix4& world,
                                          float boundRadius) const {
    const Vector3 centre(world[3]);
    const float scale = MaxScale(world);
    Choice choice;
    choice.visible = Sees(centre, boundRadius * scale);
    // Meshes without a low version, and culled ones, skip the size test.
    choice.low = choice.visible && PrimitiveGeometry::HasLowDetail(mesh) &&
                 PixelsAcross(centre, PrimitiveGeometry::kRoundRadius * scale) < lowDetailPixels_;
    return choice;
}

}  // namespace engine
