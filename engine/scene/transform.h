#pragma once

#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

enum class Space { Self, World };

// Position, rotation and scale relative to the parent, and the object's place in the
// hierarchy. World readings are composed from the parents on every call (hierarchies are
// shallow), so they are never stale.
class Transform final : public Component {
public:
    Transform() = default;
    std::unique_ptr<Component> Clone() const override;

    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 LocalEulerAngles() const { return quat::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(quat::Euler(degrees)); }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);

    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 EulerAngles() const { return quat::EulerAngles(Rotation()); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(quat::Euler(degrees)); }
    // Approximate under rotated non-uniform parents, exact otherwise.
    Vector3 LossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 Forward() const { return Rotation() * vec3::Forward; }
    Vector3 Right() const { return Rotation() * vec3::Right; }
    Vector3 Up() const { return Rotation() * vec3::Up; }

    Matrix4 LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    // Rotation only.
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const;

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    // Turns +z toward the target; a target at the position leaves the rotation unchanged.
    void LookAt(const Vector3& target, const Vector3& up = vec3::Up);
    void LookAt(const Transform& target, const Vector3& up = vec3::Up) {
        LookAt(target.Position(), up);
    }

    Transform* Parent() const { return parent_; }
    // With worldPositionStays the world pose is kept and the local pose recomputed; otherwise
    // the local pose is kept. Refuses (and logs) a parent inside this subtree or in another
    // scene.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    bool IsChildOf(const Transform& ancestor) const;

    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A chain of child names ("Body/Shield"), inactive children included.
    Transform* Find(std::string_view path) const;

    // Set by any change of this transform or of a parent; cleared by whoever watches it.
    bool HasChanged() const { return hasChanged_; }
    void SetHasChanged(bool changed) { hasChanged_ = changed; }

private:
    friend class Scene;
    void MarkChanged();
    std::vector<Transform*>& Siblings() const;

    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    bool hasChanged_ = true;
};

}  // namespace engine
