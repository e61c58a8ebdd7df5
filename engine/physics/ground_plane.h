#pragma once

#include <cmath>

#include <box2d/box2d.h>

#include "engine/math/math.h"

namespace engine::ground_plane {

// World (x, z) is Box2D (x, y). A turn of yaw degrees about +y (which takes +z toward +x)
// is a Box2D angle of -yaw radians.
inline b2Vec2 ToBox2D(const Vector3& p) {
    return b2Vec2(p.x, p.z);
}

inline float ToBox2DAngle(const Quaternion& rotation) {
    const Vector3 forward = rotation * vec3::Forward;
    return -std::atan2(forward.x, forward.z);
}

inline Quaternion FromBox2DAngle(float angle) {
    return quat::AngleAxis(-angle * mathf::Rad2Deg, vec3::Up);
}

}  // namespace engine::ground_plane
