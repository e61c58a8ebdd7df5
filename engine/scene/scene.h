#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/application.h"
#include "engine/math/math.h"
#include "engine/scene/clone_map.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layer_names.h"

namespace engine {

// The objects of one engine instance and their lifecycle. Registers the component update,
// fixed update, late update and end-of-frame destruction with its Application. Destroy is
// deferred to the end of the frame; everything else takes effect at once. Build it after its
// Application and destroy it before.
class Scene {
public:
    explicit Scene(Application& app);
    // Destroys every object (OnDisable, OnDestroy) before it goes.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Application& App() const { return app_; }
    LayerNames& Layers() { return layers_; }
    const LayerNames& Layers() const { return layers_; }

    GameObject& CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);

    // A deep copy (components through Clone, then RemapReferences) whose Awake / OnEnable run
    // once the whole copy exists. Keeps the original's local pose under `parent`.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, const Vector3& position,
                            const Quaternion& rotation, Transform* parent = nullptr);

    // For builders (templates): objects made by CreateForBuild, and their components, get no
    // lifecycle calls until EndBuild(root) activates the finished tree.
    GameObject& CreateForBuild(std::string name, Transform* parent);
    void EndBuild(GameObject& root);

    // Deferred to the end of this frame (or to the end of the frame in which `delay` seconds
    // have passed); children go with their parent.
    void Destroy(GameObject& object, float delay = 0.0f);
    // The Transform cannot be destroyed on its own (logged and ignored).
    void Destroy(Component& component, float delay = 0.0f);
    // At once. Not for an object whose component is running right now.
    void DestroyImmediate(GameObject& object);

    // Kept by Unload.
    void DontDestroyOnLoad(GameObject& object);
    // Destroys every root object at once, except those marked DontDestroyOnLoad when
    // `keepPersistent`. Not from a component of an object it destroys (that component would
    // be freed under its own call): from a system, or between frames.
    void Unload(bool keepPersistent = true);

    // A path of names from a root object ("UIMsgBox/OkBtn"); active objects only.
    GameObject* Find(std::string_view path) const;
    // Active objects only; the first in hierarchy order.
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        return static_cast<T*>(FindComponent(&Component::IsA<T>, includeInactive));
    }

    const std::vector<Transform*>& Roots() const { return roots_; }
    std::size_t ObjectCount() const { return objects_.size(); }
    // Grows whenever an object changes parent, gains or loses a component, or goes: what a
    // cache found above or on an object holds while this stays the same.
    std::uint64_t HierarchyVersion() const { return hierarchyVersion_; }

    // Frame stages (registered with the Application; public for drivers that step by hand).
    void RunStarts();
    void RunUpdates();
    void RunFixedUpdates();
    void RunLateUpdates();
    void RunDestroys();

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;

    GameObject& NewObject(std::string name, Transform* parent, bool building);
    static bool InBuild(const GameObject& obj);
    void OnComponentAdded(Component& c);
    // Drops a component that is going away from the update lists.
    void Forget(Component& c);
    void CompactBehaviours();
    // Brings the lifecycle of every component below `root` in line with activeInHierarchy.
    void RefreshSubtree(GameObject& root);
    void RefreshComponent(Component& c, bool objectActive);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void QueueDestroy(GameObject& object);
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& c);
    void Free(GameObject& object);
    GameObject& CloneTree(const GameObject& original, Transform* parent, CloneMap& map);
    void Unroot(Transform& t);
    Component* FindComponent(Component::Predicate pred, bool includeInactive) const;

    Application& app_;
    LayerNames layers_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    // In order of attachment; destroyed entries are nulled during a frame, compacted after
    // (each component knows its slot).
    std::vector<Component*> behaviours_;
    std::vector<Component*> pendingStarts_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    bool hasNulls_ = false;
    int iterating_ = 0;
    std::uint64_t hierarchyVersion_ = 0;
    std::vector<SystemRegistration> systems_;
};

}  // namespace engine
