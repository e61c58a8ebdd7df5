/*
 * Builds a Box2D circle from the radius and scale, ignoring their signs and keeping the result at
 * 0.005 or more.
 */
#include "engine/physics/circle_collider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CircleCollider::SetRadius(float radius) {
    radius_ = radius;
    Rebuild();
}

const b2Shape& CircleCollider::BuildShape(const b2Vec2& offset, float, const Vector3& scale) {
    const float s = std::max(std::fabs(scale.x), std::fabs(scale.z));
    shape_.m_p = offset;
    shape_.m_radius = std::max(std::fabs(radius_) * s, 0.005f);
    return shape_;
}

}  // namespace engine
