#pragma once

#include "engine/physics/collider.h"

namespace engine {

// A circle on the ground plane, scaled by the larger of the object's x and z scales.
class CircleCollider : public Cloneable<CircleCollider, Collider> {
public:
    CircleCollider() = default;
    CircleCollider(const CircleCollider& other) : Cloneable(other), radius_(other.radius_) {}

    float Radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    const b2Shape& BuildShape(const b2Vec2& offset, float angle, const Vector3& scale) override;

private:
    float radius_ = 0.5f;
    b2CircleShape shape_;
};

}  // namespace engine
