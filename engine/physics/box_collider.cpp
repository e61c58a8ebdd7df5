#include "engine/physics/box_collider.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Box2D rejects degenerate polygons; the thinnest box it is given is this wide.
constexpr float kMinHalfExtent = 0.005f;
}  // namespace

void BoxCollider::SetSize(const Vector3& size) {
    size_ = size;
    Rebuild();
}

const b2Shape& BoxCollider::BuildShape(const b2Vec2& offset, float angle, const Vector3& scale) {
    const float hx = std::max(std::fabs(size_.x * scale.x) * 0.5f, kMinHalfExtent);
    const float hz = std::max(std::fabs(size_.z * scale.z) * 0.5f, kMinHalfExtent);
    shape_.SetAsBox(hx, hz, offset, angle);
    return shape_;
}

}  // namespace engine
