/*
 * Keeps a node's active flag and component list, and searches for components on an object, down
 * its subtree or up its ancestors. A change to the flag or the list is recorded first and then
 * reported to the scene, which decides what lifecycle callbacks run. The single and the collecting
 * search share one walk, and the visitor's return value tells it to stop or go on.
 */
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
    // Under an inactive ancestor the subtree counts as inactive before and after the change, so
    // the refresh runs no callbacks.
    scene_->RefreshSubtree(*this);
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    // Owner and list entry are set before the scene is told, because Awake and OnEnable can run
    // inside that call and may look up the object or its components. The reference outlives the
    // move, since only the pointer changes hands.
    c.owner_ = this;
    components_.push_back(std::move(component));
    scene_->OnComponentAdded(c);
    return c;
}

namespace {

// Visits the components of one object until visit returns true; true when it did.
template <class Visit>
bool VisitOwn(const GameObject& obj, Component::Predicate pred, Visit& visit) {
    for (const auto& c : obj.Components()) {
        if (pred(c.get()) && visit(c.get()))
            return true;
    }
    return false;
}

template <class Visit>
bool VisitChildren(const GameObject& obj, Component::Predicate pred, bool includeInactive,
                   Visit& visit) {
    // An inactive object makes its whole subtree inactive, so the walk can turn back without
    // looking at the children.
    if (!includeInactive && !obj.ActiveInHierarchy())
        return false;
    if (VisitOwn(obj, pred, visit))
        return true;
    for (Transform* child : obj.GetTransform().Children()) {
        if (VisitChildren(child->GetGameObject(), pred, includeInactive, visit))
            return true;
    }
    return false;
}

// The matching components in scope, in search order, until visit returns true.
template <class Visit>
void VisitScope(const GameObject& obj, Component::Predicate pred, Component::Scope scope,
                bool includeInactive, Visit visit) {
    switch (scope) {
        case Component::Scope::Self:
            VisitOwn(obj, pred, visit);
            break;
        case Component::Scope::Children:
            VisitChildren(obj, pred, includeInactive, visit);
            break;
        case Component::Scope::Parents:
            for (const Transform* t = &obj.GetTransform(); t; t = t->Parent()) {
                const GameObject& ancestor = t->GetGameObject();
                // An inactive ancestor is skipped but the climb goes on: from an inactive child
                // under an active parent, the child's components are passed over and the parent's
                // are found.
                if ((includeInactive || ancestor.ActiveInHierarchy()) &&
                    VisitOwn(ancestor, pred, visit))
                    break;
            }
            break;
    }
}

}  // namespace

std::vector<Component*> GameObject::FindAll(Component::Predicate pred, Component::Scope scope,
                                            bool includeInactive) const {
    std::vector<Component*> out;
    // Returning false keeps the walk going, so the list receives all the matches in search order.
    VisitScope(*this, pred, scope, includeInactive, [&out](Component* c) {
        out.push_back(c);
        return false;
    });
    return out;
}

Component* GameObject::Find(Component::Predicate pred, Component::Scope scope,
                            bool includeInactive) const {
    Component* found = nullptr;
    VisitScope(*this, pred, scope, includeInactive, [&found](Component* c) {
        found = c;
        return true;
    });
    return found;
}

}  // namespace engine
