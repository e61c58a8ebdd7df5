#pragma once

#include "engine/math/math.h"
#include "engine/render/gl/view_frustum.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/render_frame.h"

namespace engine {

// Decides for each draw of a frame whether it is seen at all and whether its low-detail mesh
// is enough. Sizes are taken in pixels through the frame's own projection, so one threshold
// holds for any field of view, orthographic size, distance and resolution.
class DrawSelector {
public:
    struct Choice {
        bool visible = false;
        bool low = false;
    };

    // Meshes whose round outline is narrower than `lowDetailPixels` on screen take the low mesh.
    DrawSelector(const RenderFrame& frame, float lowDetailPixels);

    // `boundRadius` bounds the mesh in its own space; `world` places it.
    Choice Select(PrimitiveMesh mesh, const Matrix4& world, float boundRadius) const;
    // How many pixels high the image of a sphere is (at the centre of the view; infinite when
    // the sphere reaches the eye).
    float PixelsAcross(const Vector3& centre, float radius) const;
    // Whether a sphere in world space reaches into the view.
    bool Sees(const Vector3& centre, float radius) const {
        return frustum_.Intersects(centre, radius);
    }
    // The largest scale along the matrix's axes, for bounding spheres.
    static float MaxScale(const Matrix4& world);

private:
    Matrix4 viewProj_;
    ViewFrustum frustum_;
    float pixelsPerUnit_;  // of clip-space height, over w
    float depthSlope_;     // how fast w grows with distance from the eye; 0 when orthographic
    float lowDetailPixels_;
};

}  // namespace engine
