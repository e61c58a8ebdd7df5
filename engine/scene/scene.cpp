/*
 * Owns the game objects and drives their components through the frame. Attached components enter
 * an update list and, when first enabled, a queue for Start; four systems registered with the
 * application then run starts and updates, fixed updates, late updates and the queued destroys.
 * Changes in activity pass through RefreshComponent, which compares the wanted state with the
 * component's flags and runs the callbacks that are due. Callbacks may add, disable or destroy
 * things in the middle of a pass, so the lists are walked by index, removed entries become null,
 * and compaction waits until no pass is running.
 */
#include "engine/scene/scene.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/scene/clone_map.h"

namespace engine {

namespace {
// Pre-order walk that tolerates callbacks adding children while it runs.
void ForEachInSubtree(GameObject& root, const std::function<void(GameObject&)>& fn) {
    fn(root);
    Transform& t = root.GetTransform();
    // The child list is read afresh at each step, because the callback may grow it and so
    // invalidate iterators.
    for (std::size_t i = 0; i < t.Children().size(); ++i) {
        ForEachInSubtree(t.Children()[i]->GetGameObject(), fn);
    }
}

// Takes a snapshot, parents before children, for a caller that is going to take the tree apart.
void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* c : root.GetTransform().Children())
        CollectSubtree(c->GetGameObject(), out);
}
}  // namespace

Scene::Scene(Application& app) : app_(app) {
    systems_.emplace_back(app, app.AddSystem(
                                   FrameStage::Update, stage_order::kComponentUpdate,
                                   [this] {
                                       // Starts run ahead of updates within one system, so a
                                       // component enabled before this stage gets both Start and
                                       // its first Update in the same frame.
                                       RunStarts();
                                       RunUpdates();
                                   },
                                   "component updates"));
    systems_.emplace_back(app, app.AddSystem(
                                   FrameStage::FixedStep, stage_order::kFixedUpdate,
                                   [this] { RunFixedUpdates(); }, "fixed updates"));
    systems_.emplace_back(app, app.AddSystem(
                                   FrameStage::LateUpdate, stage_order::kLateUpdate,
                                   [this] { RunLateUpdates(); }, "late updates"));
    systems_.emplace_back(app, app.AddSystem(
                                   FrameStage::EndOfFrame, stage_order::kDestroy,
                                   [this] { RunDestroys(); }, "destroy"));
}

Scene::~Scene() {
    // The registered callbacks capture this scene, so their entries go before the objects do. The
    // unload that follows takes persistent objects too.
    systems_.clear();
    Unload(false);
}

GameObject& Scene::NewObject(std::string name, Transform* parent, bool building) {
    if (parent && &parent->GetScene() != this) {
        spdlog::error("Parent of '{}' belongs to another scene; made a root object", name);
        parent = nullptr;
    }
    auto obj = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    obj->building_ = building;
    obj->index_ = objects_.size();
    // The Transform is wired up by hand and not through AddComponent. That puts it at index 0 and
    // keeps it out of the update list, so the scene runs no lifecycle callbacks on it.
    auto t = std::make_unique<Transform>();
    t->isTransform_ = true;
    t->owner_ = obj.get();
    t->parent_ = parent;
    obj->transform_ = t.get();
    obj->components_.push_back(std::move(t));
    if (parent) {
        parent->children_.push_back(obj->transform_);
    } else {
        roots_.push_back(obj->transform_);
    }
    objects_.push_back(std::move(obj));
    return *objects_.back();
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, false);
}

GameObject& Scene::CreateForBuild(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, true);
}

void Scene::EndBuild(GameObject& root) {
    // The flags are cleared over the whole tree before the first callback, so an Awake that adds a
    // component anywhere in the tree gets it refreshed at once. If the root hangs under a parent
    // that is still being built, the refresh does nothing and the parent's own EndBuild does the
    // work.
    ForEachInSubtree(root, [](GameObject& o) { o.building_ = false; });
    RefreshSubtree(root);
}

// The ancestors count as well: an object created in the ordinary way under a parent still being
// built waits together with it.
bool Scene::InBuild(const GameObject& obj) {
    for (const Transform* t = &obj.GetTransform(); t; t = t->Parent()) {
        if (t->GetGameObject().building_)
            return true;
    }
    return false;
}

void Scene::OnComponentAdded(Component& c) {
    ++hierarchyVersion_;
    // The slot is the index the push is about to fill. A component added during a build is listed
    // already, but the passes skip it because it is not live yet.
    c.slot_ = behaviours_.size();
    behaviours_.push_back(&c);
    GameObject& obj = c.GetGameObject();
    if (!InBuild(obj))
        RefreshComponent(c, obj.ActiveInHierarchy());
}

// Entries are set to null and not erased, because running passes index these lists and the other
// components remember their slots. Comparing the entry with the component first makes a second
// call harmless to whatever holds the slot by then.
void Scene::Forget(Component& c) {
    if (c.slot_ < behaviours_.size() && behaviours_[c.slot_] == &c) {
        behaviours_[c.slot_] = nullptr;
        hasNulls_ = true;
    }
    if (c.pendingStart_ && c.startSlot_ < pendingStarts_.size() &&
        pendingStarts_[c.startSlot_] == &c) {
        pendingStarts_[c.startSlot_] = nullptr;
    }
}

void Scene::CompactBehaviours() {
    if (iterating_ > 0)
        return;  // slots must not move under a running pass; the end of the frame compacts
    std::size_t n = 0;
    // Packs in place, which works because the write index cannot overtake the read position. For
    // example, A, null, C becomes A, C, and the slot of C changes from 2 to 1.
    for (Component* c : behaviours_) {
        if (!c)
            continue;
        c->slot_ = n;
        behaviours_[n++] = c;
    }
    behaviours_.resize(n);
    hasNulls_ = false;
}

// Brings one component into line with its object's activity and may be called again at any time,
// since the flags filter out what has already been done. Awake depends on the object alone, so a
// disabled component on an active object is awakened but not enabled.
void Scene::RefreshComponent(Component& c, bool objectActive) {
    if (c.isTransform_ || c.destroying_)
        return;
    if (objectActive) {
        if (!c.awoken_) {
            // Set before the call, so that a refresh triggered from inside Awake does not run it a
            // second time.
            c.awoken_ = true;
            c.Awake();
        }
        // Awake may have disabled the component, deactivated the object or asked for destruction,
        // so the conditions are read again here and the argument is no longer relied on.
        if (c.enabled_ && !c.live_ && !c.destroying_ && c.GetGameObject().ActiveInHierarchy()) {
            EnableComponent(c);
        }
    } else if (c.live_) {
        // Leaving the active hierarchy ends the component's routines; its calls go on.
        app_.routines().StopAll(&c);
        DisableComponent(c);
    }
}

void Scene::EnableComponent(Component& c) {
    // Set before OnEnable, so a nested refresh sees the component as enabled already and does not
    // repeat the callback.
    c.live_ = true;
    // A component switched off and on again before its Start keeps its one queue entry.
    if (!c.started_ && !c.pendingStart_) {
        c.pendingStart_ = true;
        c.startSlot_ = pendingStarts_.size();
        pendingStarts_.push_back(&c);
    }
    c.OnEnable();
}

void Scene::DisableComponent(Component& c) {
    // A queued start stays in the queue; RunStarts checks the live flag when it gets there.
    c.live_ = false;
    c.OnDisable();
}

void Scene::RefreshSubtree(GameObject& root) {
    if (InBuild(root))
        return;
    std::function<void(GameObject&, bool)> visit = [&](GameObject& obj, bool parentActive) {
        // Activity is handed down the recursion, which saves a climb to the root for each object.
        // An object with its own flag set under an inactive parent gets false, and so do its
        // descendants.
        bool active = parentActive && obj.ActiveSelf();
        // Callbacks may add components or children while this runs, hence the indices and the
        // sizes read at each step.
        for (std::size_t i = 0; i < obj.components_.size(); ++i) {
            RefreshComponent(*obj.components_[i], active);
        }
        Transform& t = obj.GetTransform();
        for (std::size_t i = 0; i < t.children_.size(); ++i) {
            visit(t.children_[i]->GetGameObject(), active);
        }
    };
    Transform* parent = root.GetTransform().Parent();
    // A root object has no parent to hold it back, so its own flag alone decides.
    visit(root, parent ? parent->GetGameObject().ActiveInHierarchy() : true);
}

void Scene::RunStarts() {
    // The size is read at each step, so a component that is enabled by another's Start is started
    // in this same pass.
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        if (!c)
            continue;
        // Cleared even when Start is not due: a component disabled meanwhile loses its entry here
        // and is queued again when it is next enabled.
        c->pendingStart_ = false;
        if (c->live_ && !c->started_) {
            c->started_ = true;
            c->Start();
        }
    }
    pendingStarts_.clear();
}

void Scene::RunUpdates() {
    // Components added meanwhile wait for the next pass.
    const std::size_t n = behaviours_.size();
    // While the counter is above zero, compaction is refused. The list can then grow but not
    // shrink, so the indices below n stay valid even if an Update destroys objects at once.
    ++iterating_;
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = behaviours_[i];
        // A component enabled during this pass is live but not started, so its first Update waits
        // until RunStarts has handled it.
        if (c && c->live_ && c->started_)
            c->Update();
    }
    --iterating_;
}

void Scene::RunFixedUpdates() {
    // Components added meanwhile wait for the next pass.
    const std::size_t n = behaviours_.size();
    ++iterating_;
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = behaviours_[i];
        // Start runs in the update stage, so a component enabled earlier in the frame gets no
        // FixedUpdate until that stage has passed.
        if (c && c->live_ && c->started_)
            c->FixedUpdate();
    }
    --iterating_;
}

void Scene::RunLateUpdates() {
    // Components added meanwhile wait for the next pass.
    const std::size_t n = behaviours_.size();
    ++iterating_;
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = behaviours_[i];
        if (c && c->live_ && c->started_)
            c->LateUpdate();
    }
    --iterating_;
}

void Scene::RunDestroys() {
    // OnDestroy may destroy more; a few rounds settle it, a runaway chain waits a frame.
    for (int round = 0; round < 16; ++round) {
        if (destroyObjects_.empty() && destroyComponents_.empty())
            break;
        // The lists are taken over before any callback runs, so requests made by OnDestroy gather
        // in empty lists for the next round. In a chain where each object destroys the next,
        // sixteen go in this frame and the seventeenth waits for the next one.
        auto objects = std::move(destroyObjects_);
        auto components = std::move(destroyComponents_);
        destroyObjects_.clear();
        destroyComponents_.clear();
        for (auto& ref : components) {
            // An earlier teardown in this round may have freed the target already; the weak
            // reference is then null and the entry is skipped.
            if (Component* c = ref.Get())
                DestroyComponentNow(*c);
        }
        for (auto& ref : objects) {
            if (GameObject* o = ref.Get())
                DestroyNow(*o);
        }
    }
    if (hasNulls_)
        CompactBehaviours();
}

void Scene::Destroy(GameObject& object, float delay) {
    if (delay > 0.0f) {
        Ref<GameObject> ref(object);
        // The call is owned by the object, so freeing the object first cancels it. Until the delay
        // has run out the object is not marked as being destroyed.
        app_.scheduler().Invoke(&object, delay, [this, ref] {
            if (GameObject* o = ref.Get())
                Destroy(*o);
        });
        return;
    }
    if (object.destroying_)
        return;
    // The mark turns repeated requests into no-ops. The components stay live, so they go on
    // receiving updates until the destroy stage.
    object.destroying_ = true;
    destroyObjects_.emplace_back(object);
}

void Scene::Destroy(Component& component, float delay) {
    // Other code counts on the Transform sitting at index 0 for the object's whole life.
    if (component.isTransform_) {
        spdlog::error("Cannot destroy the Transform of '{}'; destroy the object instead",
                      component.GetGameObject().Name());
        return;
    }
    if (delay > 0.0f) {
        Ref<Component> ref(component);
        app_.scheduler().Invoke(&component, delay, [this, ref] {
            if (Component* c = ref.Get())
                Destroy(*c);
        });
        return;
    }
    if (component.destroying_)
        return;
    // From here on SetEnabled and RefreshComponent run no callbacks for this component, yet it
    // stays live and updating until the destroy stage.
    component.destroying_ = true;
    destroyComponents_.emplace_back(component);
}

// Skips the queue: the callbacks run and the subtree is freed before this returns, so plain
// pointers into it are invalid afterwards.
void Scene::DestroyImmediate(GameObject& object) {
    DestroyNow(object);
}

void Scene::DestroyNow(GameObject& object) {
    // Disable the whole subtree, then OnDestroy over it, then free it.
    ForEachInSubtree(object, [&](GameObject& o) {
        // With the mark set, a Destroy called from a callback on an object already visited is
        // ignored and not queued.
        o.destroying_ = true;
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            if (c.live_) {
                app_.routines().StopAll(&c);
                DisableComponent(c);
            }
        }
    });
    ForEachInSubtree(object, [&](GameObject& o) {
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            c.destroying_ = true;
            // A component that was never awakened gets no OnDestroy. Nothing is freed during this
            // walk, so the callback can still reach the other objects of the subtree.
            if (c.awoken_) {
                c.awoken_ = false;  // OnDestroy runs once
                c.OnDestroy();
            }
        }
    });
    // The surviving parent or the root list must let go of the transform before it is freed, or it
    // would keep a dangling pointer.
    Unroot(object.GetTransform());
    Free(object);
}

void Scene::Unroot(Transform& t) {
    auto& siblings = t.Siblings();
    // From the back: an unload goes newest first, so the entry is last and nothing shifts.
    auto it = std::find(siblings.rbegin(), siblings.rend(), &t);
    if (it != siblings.rend())
        siblings.erase(std::next(it).base());
    t.parent_ = nullptr;
}

void Scene::Free(GameObject& root) {
    ++hierarchyVersion_;
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    // The bookkeeping for the whole subtree is cleared before the first destructor runs. Coming
    // after the OnDestroy callbacks, it also catches calls and routines that they started.
    for (GameObject* o : subtree) {
        app_.scheduler().CancelAll(o);
        for (auto& c : o->components_) {
            app_.scheduler().CancelAll(c.get());
            app_.routines().StopAll(c.get());
            Forget(*c);
        }
    }
    for (GameObject* o : subtree) {
        // The index is read here and not earlier, because a previous removal may have moved this
        // object.
        std::size_t i = o->index_;
        std::unique_ptr<GameObject> doomed = std::move(objects_[i]);
        // The last object fills the gap, which avoids shifting the rest. Freeing index 1 of four
        // moves the object at 3 to 1 and leaves three. The order of the object list is therefore
        // not kept.
        if (i + 1 != objects_.size()) {
            objects_[i] = std::move(objects_.back());
            objects_[i]->index_ = i;
        }
        objects_.pop_back();
        // Children are freed as objects of their own; their transforms must not be reached
        // through the parent any more.
        doomed->transform_->children_.clear();
    }
}

void Scene::DestroyComponentNow(Component& c) {
    if (c.isTransform_ || !c.owner_)
        return;
    if (c.live_) {
        app_.routines().StopAll(&c);
        DisableComponent(c);
    }
    c.destroying_ = true;
    if (c.awoken_) {
        c.awoken_ = false;
        c.OnDestroy();
    }
    // Done after OnDestroy so that calls or routines it started are dropped as well.
    app_.scheduler().CancelAll(&c);
    app_.routines().StopAll(&c);
    Forget(c);
    auto& list = c.owner_->components_;
    // Looked up after the callbacks, since they may have changed the list. The erase below frees
    // the component, so the reference must not be used after it.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        ++hierarchyVersion_;
        list.erase(it);
    }
}

void Scene::DontDestroyOnLoad(GameObject& object) {
    // The mark goes on the root, because Unload looks at root objects only; the whole tree
    // containing the object survives with it.
    object.GetTransform().Root().GetGameObject().persistent_ = true;
}

void Scene::Unload(bool keepPersistent) {
    // Weak references are gathered first, because destroying edits the root list and an OnDestroy
    // may take other roots along.
    std::vector<Ref<GameObject>> doomed;
    for (Transform* t : roots_) {
        if (!keepPersistent || !t->GetGameObject().persistent_)
            doomed.emplace_back(t->GetGameObject());
    }
    // Newest first, with plain reverse iterators: clang 14 rejects libstdc++ 12's views.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        if (GameObject* o = it->Get())
            DestroyNow(*o);
    }
    if (!keepPersistent) {
        // Objects made by OnDestroy during the teardown go too.
        while (!roots_.empty())
            DestroyNow(roots_.back()->GetGameObject());
        destroyObjects_.clear();
        destroyComponents_.clear();
    }
    // When called from inside an update pass this returns without compacting, and the end of the
    // frame catches up.
    CompactBehaviours();
}

GameObject& Scene::CloneTree(const GameObject& original, Transform* parent, CloneMap& map) {
    // Created in the building state, so that no callback runs while the tree is half copied.
    GameObject& copy = NewObject(original.name_, parent, true);
    copy.tag_ = original.tag_;
    copy.layer_ = original.layer_;
    // Copied straight into the field, since SetActive would report to the scene. The persistent
    // mark is not copied.
    copy.activeSelf_ = original.activeSelf_;
    const Transform& ot = *original.transform_;
    Transform& ct = *copy.transform_;
    ct.localPosition_ = ot.localPosition_;
    ct.localRotation_ = ot.localRotation_;
    ct.localScale_ = ot.localScale_;
    map.Add(&original, &copy);
    map.Add(&ot, &ct);
    // Starts at 1 because the copy already has its Transform, whose local values and map entry
    // were handled above.
    for (std::size_t i = 1; i < original.components_.size(); ++i) {
        const Component& oc = *original.components_[i];
        std::unique_ptr<Component> cc = oc.Clone();
        if (!cc) {
            spdlog::error("Instantiate '{}': a component of type {} cannot be cloned; left out",
                          original.name_, typeid(oc).name());
            continue;
        }
        map.Add(&oc, cc.get());
        copy.AddComponent(std::move(cc));
    }
    for (Transform* child : ot.children_)
        CloneTree(child->GetGameObject(), &ct, map);
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
    CloneMap map;
    GameObject& copy = CloneTree(original, parent, map);
    // Remapping waits until the whole tree is copied, because a component may refer to an object
    // that is cloned later than itself. It comes before EndBuild so that Awake already sees
    // references to the copies.
    ForEachInSubtree(copy, [&](GameObject& o) {
        for (std::size_t i = 1; i < o.components_.size(); ++i) {
            o.components_[i]->RemapReferences(map);
        }
    });
    EndBuild(copy);
    return copy;
}

GameObject& Scene::Instantiate(const GameObject& original, const Vector3& position,
                               const Quaternion& rotation, Transform* parent) {
    CloneMap map;
    GameObject& copy = CloneTree(original, parent, map);
    // Placed before EndBuild, so Awake and OnEnable see the final position and rotation.
    copy.GetTransform().SetPositionAndRotation(position, rotation);
    ForEachInSubtree(copy, [&](GameObject& o) {
        for (std::size_t i = 1; i < o.components_.size(); ++i) {
            o.components_[i]->RemapReferences(map);
        }
    });
    EndBuild(copy);
    return copy;
}

GameObject* Scene::Find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    // "A/B/C" splits into the root name "A" and the rest "B/C"; without a slash the rest is empty
    // and the root itself is the result.
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (Transform* root : roots_) {
        if (root->GetGameObject().Name() != first)
            continue;
        Transform* t = rest.empty() ? root : root->Find(rest);
        // Root names may repeat. When the path is missing or inactive under one root, the search
        // goes on to the next root of that name.
        if (t && t->GetGameObject().ActiveInHierarchy())
            return &t->GetGameObject();
    }
    return nullptr;
}

namespace {
void CollectTagged(Transform& t, std::string_view tag, bool firstOnly,
                   std::vector<GameObject*>& out) {
    GameObject& o = t.GetGameObject();
    // The object's own flag is enough, because the walk starts at a root and turns back at the
    // first inactive object.
    if (!o.ActiveSelf())
        return;
    if (o.CompareTag(tag)) {
        out.push_back(&o);
        if (firstOnly)
            return;
    }
    for (Transform* c : t.Children()) {
        CollectTagged(*c, tag, firstOnly, out);
        // Passes the stop up through the recursion once a match has been found below.
        if (firstOnly && !out.empty())
            return;
    }
}
}  // namespace

GameObject* Scene::FindWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (Transform* root : roots_) {
        CollectTagged(*root, tag, true, out);
        if (!out.empty())
            return out.front();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (Transform* root : roots_)
        CollectTagged(*root, tag, false, out);
    return out;
}

// Roots are searched in list order, each depth first, and the first match wins.
Component* Scene::FindComponent(Component::Predicate pred, bool includeInactive) const {
    for (Transform* root : roots_) {
        if (Component* c =
                root->GetGameObject().Find(pred, Component::Scope::Children, includeInactive)) {
            return c;
        }
    }
    return nullptr;
}

}  // namespace engine
