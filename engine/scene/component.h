#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/routine.h"
#include "engine/core/scheduler.h"
#include "engine/scene/object.h"

namespace engine {

class Application;
class CloneMap;
class Collider;  // defined by engine/physics
class GameObject;
class Scene;
class Time;
class Transform;

// Base of every component. The scene calls the lifecycle operations:
// - Awake once, when the object is first active in the hierarchy (for an object built from a
//   template or a clone: after the whole tree exists);
// - OnEnable / OnDisable whenever the component becomes active-and-enabled or stops being so;
// - Start once, before the first Update, at the update stage of the frame it was enabled in
//   (the next frame when enabled after that stage);
// - Update, FixedUpdate (each fixed step) and LateUpdate while active-and-enabled;
// - OnDestroy at the end of the frame of Destroy, when it had been awakened.
// The physics callbacks reach the components of the object that carries the collider.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(Collider& /*other*/) {}
    virtual void OnCollisionExit(Collider& /*other*/) {}

    // A detached copy for Instantiate (derive from Cloneable<T> to get it from the copy
    // constructor). Return nullptr for a component that cannot be copied: Instantiate then
    // leaves it out and logs an error.
    virtual std::unique_ptr<Component> Clone() const = 0;
    // After a clone of a whole tree: point references into the original tree at the copies.
    virtual void RemapReferences(const CloneMap& /*map*/) {}

    // Null only for a component that is not attached (a template's prototype).
    GameObject* GetGameObjectPtr() const { return owner_; }
    GameObject& GetGameObject() const { return *owner_; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    Application& App() const;
    const Time& GetTime() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return live_; }
    bool IsDestroying() const { return destroying_; }

    template <class T>
    T* GetComponent() const {
        return static_cast<T*>(Find(&IsA<T>, Scope::Self, true));
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        return static_cast<T*>(Find(&IsA<T>, Scope::Children, includeInactive));
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        return static_cast<T*>(Find(&IsA<T>, Scope::Parents, includeInactive));
    }

    // Delayed and repeating calls owned by this component: cancelled when it is destroyed.
    TimerId Invoke(float delay, std::function<void()> fn);
    TimerId InvokeRepeating(float firstDelay, float interval, std::function<void()> fn);
    bool CancelInvoke(TimerId id);
    void CancelInvoke();
    bool IsInvoking() const;

    // Routines owned by this component: stopped when it is destroyed or its object stops
    // being active. Starting one on an inactive object is refused (returns 0, logs).
    RoutineId StartRoutine(Routine routine);
    bool StopRoutine(RoutineId id);
    void StopAllRoutines();

    using Predicate = bool (*)(const Component*);
    enum class Scope { Self, Children, Parents };
    template <class T>
    static bool IsA(const Component* c) {
        return dynamic_cast<const T*>(c) != nullptr;
    }

protected:
    // Copies field values only; the copy is detached, enabled as the original.
    Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;

private:
    friend class GameObject;
    friend class Scene;
    Component* Find(Predicate pred, Scope scope, bool includeInactive) const;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable ran without a matching OnDisable
    bool pendingStart_ = false;
    bool destroying_ = false;
    bool isTransform_ = false;
    std::size_t slot_ = 0;       // in the scene's update list
    std::size_t startSlot_ = 0;  // in the scene's pending-start list, while pendingStart_
};

}  // namespace engine

// Every component type derives from Cloneable, which needs Component complete.
#include "engine/scene/cloneable.h"
