/*
 * Converts between world space, camera space and screen pixels, using the object's transform and
 * the camera's public fields. Nothing is cached, so a change to either shows in the next call.
 * ScreenToWorldPoint undoes WorldToScreenPoint when both get the same screen size.
 */
#include "engine/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/application.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene.h"

namespace engine {

void Camera::OnEnable() {
    if (auto* rs = App().services().Get<RenderSystem>())
        rs->Add(*this);
}

void Camera::OnDisable() {
    if (auto* rs = App().services().Get<RenderSystem>())
        rs->Remove(*this);
}

namespace {
float Aspect(const Vector2& screen) {
    // A screen without height counts as square instead of dividing by zero.
    return screen.y > 0.0f ? screen.x / screen.y : 1.0f;
}
}  // namespace

Matrix4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Scale is replaced by one, so scaling the object does not change the view.
    return glm::inverse(TRS(t.Position(), t.Rotation(), vec3::One));
}

Matrix4 Camera::ProjectionMatrix(const Vector2& screenSize) const {
    float aspect = Aspect(screenSize);
    if (orthographic) {
        return glm::orthoLH_NO(-orthographicSize * aspect, orthographicSize * aspect,
                               -orthographicSize, orthographicSize, nearClip, farClip);
    }
    return glm::perspectiveLH_NO(fieldOfView * mathf::Deg2Rad, aspect, nearClip, farClip);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world, const Vector2& screenSize) const {
    Vector4 view = ViewMatrix() * Vector4(world, 1.0f);
    Vector4 clip = ProjectionMatrix(screenSize) * view;
    // In perspective w is the distance in front and reaches zero in the eye's plane. Points behind
    // give mirrored x and y, so check that z is positive.
    float w = std::fabs(clip.w) > 1e-7f ? clip.w : 1e-7f;
    return {(clip.x / w + 1.0f) * 0.5f * screenSize.x, (clip.y / w + 1.0f) * 0.5f * screenSize.y,
            view.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen, const Vector2& screenSize) const {
    float aspect = Aspect(screenSize);
    float nx = screenSize.x > 0.0f ? screen.x / screenSize.x * 2.0f - 1.0f : 0.0f;
    float ny = screenSize.y > 0.0f ? screen.y / screenSize.y * 2.0f - 1.0f : 0.0f;
    // Half the view height at that distance: 60 degrees at 10 units gives about 5.77.
    float halfHeight =
        orthographic ? orthographicSize : screen.z * std::tan(fieldOfView * mathf::Deg2Rad * 0.5f);
    Vector3 local{nx * halfHeight * aspect, ny * halfHeight, screen.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

}  // namespace engine
