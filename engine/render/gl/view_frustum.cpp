/*
 * Turns a matrix into six inward-facing planes, then rejects a sphere lying wholly behind one of
 * them.
 */
#include "engine/render/gl/view_frustum.h"

namespace engine {

ViewFrustum::ViewFrustum(const Matrix4& m) {
    const Vector4 row0{m[0][0], m[1][0], m[2][0], m[3][0]};
    const Vector4 row1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const Vector4 row2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const Vector4 row3{m[0][3], m[1][3], m[2][3], m[3][3]};
    // A visible point has -w <= x <= w in clip space, so row3 + row0 is positive inside the left
    // plane.
    planes_ = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (Vector4& p : planes_) {
        const float len = glm::length(Vector3(p));
        // Unit normals make the dot product in Intersects a distance, comparable with the radius.
        if (len > 0.0f)
            p /= len;
    }
}

bool ViewFrustum::Intersects(const Vector3& c, float radius) const {
    for (const Vector4& p : planes_) {
        if (glm::dot(Vector3(p), c) + p.w < -radius)
            return false;
    }
    return true;
}

}  // namespace engine
