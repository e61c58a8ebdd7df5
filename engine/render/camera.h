#pragma once

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

// A left-handed camera looking along its +z with +y up: +x is on the right of the screen.
// Screen positions are in pixels from the bottom-left corner; z is the distance in front.
class Camera final : public Cloneable<Camera> {
public:
    void OnEnable() override;
    void OnDisable() override;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    Color clearColor{0.19f, 0.3f, 0.47f, 1.0f};
    float depth = 0.0f;  // the highest-depth enabled camera is the main one

    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix(const Vector2& screenSize) const;
    Vector3 WorldToScreenPoint(const Vector3& world, const Vector2& screenSize) const;
    // z is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen, const Vector2& screenSize) const;
};

}  // namespace engine
