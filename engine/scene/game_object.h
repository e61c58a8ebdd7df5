#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace engine {

class Scene;

// A named node of the scene: active flag, tag, layer, a Transform and components. Made and
// destroyed only through its Scene, which owns it.
class GameObject final : public Object {
public:
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    // Runs OnEnable / OnDisable (and a first Awake) over the subtree at once.
    void SetActive(bool active);

    Transform& GetTransform() const { return *transform_; }
    Scene& GetScene() const { return *scene_; }
    bool IsDestroying() const { return destroying_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        AddComponent(std::move(c));
        return ref;
    }
    // Attaches a detached component (a registry product or a clone); Awake and OnEnable run
    // at once when the object is active.
    Component& AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        return static_cast<T*>(Find(&Component::IsA<T>, Component::Scope::Self, true));
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return static_cast<T*>(
            Find(&Component::IsA<T>, Component::Scope::Children, includeInactive));
    }
    // This object first, then its parents up to the root.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        return static_cast<T*>(
            Find(&Component::IsA<T>, Component::Scope::Parents, includeInactive));
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        return Cast<T>(FindAll(&Component::IsA<T>, Component::Scope::Self, true));
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        return Cast<T>(FindAll(&Component::IsA<T>, Component::Scope::Children, includeInactive));
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        return Cast<T>(FindAll(&Component::IsA<T>, Component::Scope::Parents, includeInactive));
    }

    // Index 0 is the Transform.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    Component* Find(Component::Predicate pred, Component::Scope scope, bool includeInactive) const;
    std::vector<Component*> FindAll(Component::Predicate pred, Component::Scope scope,
                                    bool includeInactive) const;

private:
    friend class Scene;
    friend class Transform;
    GameObject(Scene& scene, std::string name);

    template <class T>
    static std::vector<T*> Cast(const std::vector<Component*>& in) {
        std::vector<T*> out;
        out.reserve(in.size());
        for (Component* c : in)
            out.push_back(static_cast<T*>(c));
        return out;
    }

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroying_ = false;
    bool building_ = false;    // being assembled by Instantiate or a template: no lifecycle yet
    bool persistent_ = false;  // survives Scene::Unload
    std::size_t index_ = 0;    // in the scene's object list
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
