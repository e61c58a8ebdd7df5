#pragma once

#include "engine/physics/collider.h"

namespace engine {

// A box; x and z of `size` span the ground plane (y is kept for the asset's sake).
class BoxCollider : public Cloneable<BoxCollider, Collider> {
public:
    BoxCollider() = default;
    BoxCollider(const BoxCollider& other) : Cloneable(other), size_(other.size_) {}

    Vector3 Size() const { return size_; }
    void SetSize(const Vector3& size);

protected:
    const b2Shape& BuildShape(const b2Vec2& offset, float angle, const Vector3& scale) override;

private:
    Vector3 size_{1.0f};
    b2PolygonShape shape_;
};

}  // namespace engine
