/*
 * Stores a local pose per object and derives the world pose by walking up the parent chain on each
 * read. World setters convert into the parent's space and end in the local setters, which flag
 * this transform and its descendants as changed. Hierarchy edits move raw pointers between sibling
 * lists, either a parent's children or the scene's roots, and a transform has to be in the list
 * that its parent pointer selects. SetParent relinks first, then restores the pose, and lastly
 * lets the scene refresh component lifecycles.
 */
#include "engine/scene/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

std::unique_ptr<Component> Transform::Clone() const {
    // Only the local pose: the hierarchy belongs to the scene that places the copy.
    auto t = std::make_unique<Transform>();
    t->localPosition_ = localPosition_;
    t->localRotation_ = localRotation_;
    t->localScale_ = localScale_;
    return t;
}

// Descendants are flagged too because their world pose depends on this one, so each local setter
// costs time in proportion to the subtree.
void Transform::MarkChanged() {
    hasChanged_ = true;
    for (Transform* c : children_)
        c->MarkChanged();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkChanged();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    // Normalizing here keeps rounding from building up when rotations are composed repeatedly.
    localRotation_ = quat::Normalized(q);
    MarkChanged();
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkChanged();
}

Matrix4 Transform::LocalToWorldMatrix() const {
    Matrix4 local = TRS(localPosition_, localRotation_, localScale_);
    return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

Matrix4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

Vector3 Transform::Position() const {
    // Only the parent's matrix matters, as an object's own rotation and scale do not move its
    // origin.
    return parent_ ? Vector3(parent_->LocalToWorldMatrix() * Vector4(localPosition_, 1.0f))
                   : localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::Rotation() const {
    return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    // Solves parent * local = q for the local rotation, hence the inverse on the left.
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

Vector3 Transform::LossyScale() const {
    return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(LocalToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(WorldToLocalMatrix() * Vector4(world, 1.0f));
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return glm::inverse(Rotation()) * world;
}

void Transform::Translate(const Vector3& delta, Space space) {
    // The delta is in world units in both spaces. Self only turns it by the rotation, so scale
    // does not stretch the step.
    SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space) {
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the World branch multiplies
        // on the left to turn about the world's.
        SetLocalRotation(localRotation_ * quat::Euler(eulerDegrees));
    } else {
        SetRotation(quat::Euler(eulerDegrees) * Rotation());
    }
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    Vector3 dir = target - Position();
    // This compares a squared length, so targets within about 1e-6 units give no usable direction.
    if (vec3::SqrMagnitude(dir) < 1e-12f)
        return;
    SetRotation(quat::LookRotation(dir, up));
}

// Returns the live list chosen by parent_ at the time of the call, so SetParent has to call it
// once before and once after changing parent_.
std::vector<Transform*>& Transform::Siblings() const {
    return parent_ ? parent_->children_ : GetGameObject().GetScene().roots_;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so it counts as a child of itself; SetParent relies on
    // that to refuse self-parenting.
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &ancestor)
            return true;
    }
    return false;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_)
        return true;
    GameObject& self = GetGameObject();
    // A parent inside this subtree would close a loop, and the walks up the parent chain would
    // never end.
    if (parent && (parent->IsChildOf(*this) || &parent->GetScene() != &GetScene())) {
        spdlog::error("Cannot parent '{}' under '{}'", self.Name(), parent->GetGameObject().Name());
        return false;
    }
    // Read before relinking, since these values are computed through the old parent.
    Vector3 worldPos = Position();
    Quaternion worldRot = Rotation();
    Vector3 worldScale = LossyScale();

    auto& oldSiblings = Siblings();
    oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), this));
    parent_ = parent;
    Siblings().push_back(this);
    ++GetScene().hierarchyVersion_;

    if (worldPositionStays) {
        Vector3 parentScale = parent ? parent->LossyScale() : vec3::One;
        // Divides the parent's scale out per axis: world 6 under parent 2 gives local 3. A parent
        // axis near zero keeps the world value instead of dividing by it.
        auto div = [](float a, float b) { return std::fabs(b) > 1e-8f ? a / b : a; };
        localScale_ = {div(worldScale.x, parentScale.x), div(worldScale.y, parentScale.y),
                       div(worldScale.z, parentScale.z)};
        SetRotation(worldRot);
        SetPosition(worldPos);
    }
    MarkChanged();
    // The new parent can change whether the object is active in the hierarchy, so this runs once
    // the links and pose are final.
    GetScene().RefreshSubtree(self);
    return true;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount())
        return nullptr;
    return children_[index];
}

int Transform::GetSiblingIndex() const {
    const auto& s = Siblings();
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& s = Siblings();
    s.erase(std::find(s.begin(), s.end(), this));
    // Clamped after the removal, so the index counts the other siblings. In A, B, C, moving A to 1
    // gives B, A, C, and moving it to 9 puts it last.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    auto& s = Siblings();
    SetSiblingIndex(static_cast<int>(s.size()));
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty segments are skipped, so "/Body//Shield" finds the same object as "Body/Shield".
        if (name.empty())
            continue;
        const Transform* next = nullptr;
        for (const Transform* c : t->children_) {
            if (c->GetGameObject().Name() == name) {
                next = c;
                // The first child with the name wins and there is no backtracking: a second "Body"
                // is not searched if the first lacks "Shield".
                break;
            }
        }
        if (!next)
            return nullptr;
        t = next;
    }
    // A path without any names never leaves this transform and yields null.
    return t == this ? nullptr : const_cast<Transform*>(t);
}

}  // namespace engine
