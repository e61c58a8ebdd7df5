#include "engine/scene/game_object.h"

#include "engine/scene/scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Components first, the Transform (index 0) last: a component's destructor may still
    // read its transform.
    while (components_.size() > 1)
        components_.pop_back();
}

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->Parent()) {
        if (!t->GetGameObject().activeSelf_)
            return false;
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    scene_->RefreshSubtree(*this);
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.owner_ = this;
    components_.push_back(std::move(component));
    scene_->OnComponentAdded(c);
    return c;
}

namespace {
void CollectChildren(const GameObject& obj, Component::Predicate pred, bool includeInactive,
                     bool firstOnly, std::vector<Component*>& out) {
    if (!includeInactive && !obj.ActiveInHierarchy())
        return;
    for (const auto& c : obj.Components()) {
        if (pred(c.get())) {
            out.push_back(c.get());
            if (firstOnly)
                return;
        }
    }
    for (Transform* child : obj.GetTransform().Children()) {
        CollectChildren(child->GetGameObject(), pred, includeInactive, firstOnly, out);
        if (firstOnly && !out.empty())
            return;
    }
}
}  // namespace

std::vector<Component*> GameObject::FindAll(Component::Predicate pred, Component::Scope scope,
                                            bool includeInactive) const {
    std::vector<Component*> out;
    switch (scope) {
        case Component::Scope::Self:
            for (const auto& c : components_) {
                if (pred(c.get()))
                    out.push_back(c.get());
            }
            break;
        case Component::Scope::Children:
            CollectChildren(*this, pred, includeInactive, false, out);
            break;
        case Component::Scope::Parents:
            for (const Transform* t = transform_; t; t = t->Parent()) {
                const GameObject& obj = t->GetGameObject();
                if (!includeInactive && !obj.ActiveInHierarchy())
                    continue;
                for (const auto& c : obj.components_) {
                    if (pred(c.get()))
                        out.push_back(c.get());
                }
            }
            break;
    }
    return out;
}

Component* GameObject::Find(Component::Predicate pred, Component::Scope scope,
                            bool includeInactive) const {
    if (scope == Component::Scope::Self) {
        for (const auto& c : components_) {
            if (pred(c.get()))
                return c.get();
        }
        return nullptr;
    }
    if (scope == Component::Scope::Children) {
        std::vector<Component*> out;
        CollectChildren(*this, pred, includeInactive, true, out);
        return out.empty() ? nullptr : out.front();
    }
    for (const Transform* t = transform_; t; t = t->Parent()) {
        const GameObject& obj = t->GetGameObject();
        if (!includeInactive && !obj.ActiveInHierarchy())
            continue;
        for (const auto& c : obj.components_) {
            if (pred(c.get()))
                return c.get();
        }
    }
    return nullptr;
}

}  // namespace engine
