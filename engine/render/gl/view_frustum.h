#pragma once

#include <array>

#include "engine/math/math.h"

namespace engine {

// The six planes of a view-projection matrix (GL clip space), for culling bounding spheres.
class ViewFrustum {
public:
    explicit ViewFrustum(const Matrix4& viewProjection);
    bool Intersects(const Vector3& centre, float radius) const;

private:
    std::array<Vector4, 6> planes_;
};

}  // namespace engine
