#pragma once

// Vector and rotation helpers on glm with the engine's conventions: left-handed world,
// x and z on the ground, y up; Euler angles in degrees, applied z first, then x, then y;
// Euler angles read back lie in [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;
using Color = glm::vec4;  // r, g, b, a in [0, 1]

namespace vec3 {
inline constexpr Vector3 Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 One{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Back{0.0f, 0.0f, -1.0f};

float Distance(const Vector3& a, const Vector3& b);
float SqrMagnitude(const Vector3& v);
// Zero for a (nearly) zero vector instead of NaNs.
Vector3 Normalized(const Vector3& v);
// Unclamped t gives extrapolation; callers clamp when they mean to.
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
// Unsigned angle in degrees.
float Angle(const Vector3& from, const Vector3& to);
}  // namespace vec3

namespace vec2 {
inline constexpr Vector2 Zero{0.0f, 0.0f};
inline constexpr Vector2 One{1.0f, 1.0f};
float Distance(const Vector2& a, const Vector2& b);
Vector2 Normalized(const Vector2& v);
Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
}  // namespace vec2

namespace quat {
inline const Quaternion Identity{1.0f, 0.0f, 0.0f, 0.0f};  // w, x, y, z

// Degrees, applied z first, then x, then y: Euler(x, y, z) = AngleAxis(y, up) * AngleAxis(x,
// right) * AngleAxis(z, forward).
Quaternion Euler(const Vector3& degrees);
Quaternion Euler(float x, float y, float z);
// Each angle in [0, 360). At the poles (x = 90 or 270) z is read as 0.
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// The rotation whose +z is `forward` and whose +y lies in the plane of forward and `up`.
// A zero forward gives the identity; forward parallel to up picks another up.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = vec3::Up);
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
Quaternion Inverse(const Quaternion& q);
// inverse(from) * to: the rotation that, applied after `from`, gives `to`.
Quaternion RotationDifference(const Quaternion& from, const Quaternion& to);
// Normalized linear interpolation along the shorter arc; t clamped to [0, 1].
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion Normalized(const Quaternion& q);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
Vector3 Rotate(const Quaternion& q, const Vector3& v);
}  // namespace quat

namespace mathf {
inline constexpr float Pi = 3.14159265358979323846f;
inline constexpr float Deg2Rad = Pi / 180.0f;
inline constexpr float Rad2Deg = 180.0f / Pi;
float Clamp01(float v);
float Lerp(float a, float b, float t);
float InverseLerp(float a, float b, float v);
// Into [0, 360).
float Repeat360(float degrees);
// Into (-180, 180].
float Wrap180(float degrees);
bool Approximately(float a, float b, float epsilon = 1e-5f);
}  // namespace mathf

// Position, rotation and scale as one matrix (scale first, then rotation, then translation).
Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

}  // namespace engine
