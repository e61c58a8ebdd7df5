/*
 * Free functions with no shared state, built in layers: rotation builders normalize their input
 * with vec3::Normalized, Euler angles read back pass through mathf::Repeat360, and blended
 * rotations are brought back to unit length. Several functions answer degenerate input with zero
 * or the identity, where a division would otherwise give NaN.
 */
#include "engine/math/math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace vec3 {
float Distance(const Vector3& a, const Vector3& b) {
    return glm::length(a - b);
}
float SqrMagnitude(const Vector3& v) {
    return glm::dot(v, v);
}
Vector3 Normalized(const Vector3& v) {
    float len = glm::length(v);
    // Short input gives exactly Zero, which LookRotation and FromToRotation rely on when they
    // compare with ==.
    return len > 1e-5f ? v / len : Zero;
}
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    Vector3 d = target - current;
    float len = glm::length(d);
    // Lands on the target instead of passing it: with a limit of 3, going from 0 to 10 gives 3,
    // and from 8 to 10 gives 10. The second test keeps the division below away from zero.
    if (len <= maxDistanceDelta || len < 1e-7f)
        return target;
    return current + d / len * maxDistanceDelta;
}
float Angle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denom < 1e-15f)
        return 0.0f;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    float c = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * mathf::Rad2Deg;
}
}  // namespace vec3

namespace vec2 {
float Distance(const Vector2& a, const Vector2& b) {
    return glm::length(a - b);
}
Vector2 Normalized(const Vector2& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : Zero;
}
Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return a + (b - a) * t;
}
}  // namespace vec2

namespace mathf {
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
float InverseLerp(float a, float b, float v) {
    // Falling ranges work too: a = 10, b = 0, v = 7.5 gives -2.5 / -10 = 0.25.
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
float Repeat360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f)
        r += 360.0f;
    // fmod of a tiny negative number plus 360 rounds to 360 itself.
    if (r >= 360.0f)
        r = 0.0f;
    return r;
}
float Wrap180(float degrees) {
    float r = Repeat360(degrees);
    return r > 180.0f ? r - 360.0f : r;
}
bool Approximately(float a, float b, float epsilon) {
    return std::fabs(a - b) <= epsilon;
}
}  // namespace mathf

namespace quat {
namespace {
float SqrMagnitudeOf(const Vector3& v) {
    return glm::dot(v, v);
}
}  // namespace

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    return glm::angleAxis(degrees * mathf::Deg2Rad, vec3::Normalized(axis));
}

Quaternion Euler(float x, float y, float z) {
    return AngleAxis(y, vec3::Up) * AngleAxis(x, vec3::Right) * AngleAxis(z, vec3::Forward);
}
Quaternion Euler(const Vector3& degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
}

Vector3 EulerAngles(const Quaternion& q) {
    // For R = Ry * Rx * Rz: m[row][col]; glm matrices are indexed [col][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto at = [&](int row, int col) { return m[col][row]; };
    float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x, y, z;
    // Near the poles y and z turn about the same axis, so just their combination can be read, and
    // y takes it all: Euler(90, 30, 10) reads back as (90, 20, 0).
    if (std::fabs(sx) > 0.99999f) {
        x = sx > 0 ? 90.0f : -90.0f;
        y = std::atan2(-at(2, 0), at(0, 0)) * mathf::Rad2Deg;
        z = 0.0f;
    } else {
        x = std::asin(sx) * mathf::Rad2Deg;
        y = std::atan2(at(0, 2), at(2, 2)) * mathf::Rad2Deg;
        z = std::atan2(at(1, 0), at(1, 1)) * mathf::Rad2Deg;
    }
    return {mathf::Repeat360(x), mathf::Repeat360(y), mathf::Repeat360(z)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = vec3::Normalized(forward);
    if (f == vec3::Zero)
        return Identity;
    Vector3 u = vec3::Normalized(up);
    if (u == vec3::Zero || std::fabs(glm::dot(f, u)) > 0.9999f) {
        // The cross product below needs an up that is not parallel to f. Looking straight up, f =
        // (0, 1, 0) takes Back, which gives r = +x.
        u = std::fabs(f.y) < 0.9f ? vec3::Up : vec3::Back;
        if (std::fabs(glm::dot(f, u)) > 0.9999f)
            u = vec3::Right;
    }
    Vector3 r = glm::normalize(glm::cross(u, f));
    Vector3 realUp = glm::cross(f, r);
    glm::mat3 m(r, realUp, f);  // columns: the images of +x, +y, +z
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = vec3::Normalized(from), b = vec3::Normalized(to);
    if (a == vec3::Zero || b == vec3::Zero)
        return Identity;
    float d = glm::dot(a, b);
    // For opposite vectors 1 + d and the cross product both approach zero and leave no axis, so
    // one at right angles to a is picked for the half turn.
    if (d < -0.99999f) {
        Vector3 axis = glm::cross(vec3::Right, a);
        if (SqrMagnitudeOf(axis) < 1e-6f)
            axis = glm::cross(vec3::Up, a);
        return glm::angleAxis(mathf::Pi, glm::normalize(axis));
    }
    Vector3 c = glm::cross(a, b);
    // The parts are the cosine and sine of the half angle times a common factor that Normalized
    // removes: +x to +y gives w = 1, z = 1, then 0.707 each, a 90 degree turn about z.
    return Normalized(Quaternion{1.0f + d, c.x, c.y, c.z});
}

Quaternion Inverse(const Quaternion& q) {
    return glm::inverse(q);
}
Quaternion RotationDifference(const Quaternion& from, const Quaternion& to) {
    return glm::inverse(from) * to;
}
Quaternion Normalized(const Quaternion& q) {
    float len = glm::length(q);
    return len > 1e-12f ? q / len : Identity;
}
Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // q and -q are the same rotation, so flipping b takes the shorter arc. With b = -a, the
    // unflipped blend at t = 0.5 would be zero.
    Quaternion bb = glm::dot(a, b) < 0.0f ? -b : b;
    Quaternion r{a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                 a.z + (bb.z - a.z) * t};
    return Normalized(r);
}
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, mathf::Clamp01(t));
}
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::slerp(a, b, mathf::Clamp01(t));
}
float Angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value makes q and -q count as equal, and the cap at 1 keeps rounding from
    // giving acos a NaN.
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return 2.0f * std::acos(d) * mathf::Rad2Deg;
}
Vector3 Rotate(const Quaternion& q, const Vector3& v) {
    return q * v;
}
}  // namespace quat

Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Matrix4 m = glm::mat4_cast(rotation);
    // Scaling the columns scales along the object's own axes, before the rotation: at a 90 degree
    // yaw with scale.x = 2, local +x maps to (0, 0, -2).
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vector4(position, 1.0f);
    return m;
}

}  // namespace engine
