/*
 * Carries each entity id through requested, shown and hidden. ShowEntity files a record in
 * loading_ and takes a pooled instance or starts a template load; both routes put the id and its
 * serial in ready_, which Update drains into Complete or Fail. Complete fills entities_ and
 * shownInstances_ together, and Hide empties both and gives the instance back to its group's pool.
 * Game callbacks run in the middle of these steps, so the maps are brought up to date before most
 * of them.
 */
#include "framework/entity/entity_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/transform.h"
#include "framework/entity/entity_events.h"

namespace framework {

EntityManager::EntityManager(ResourceManager& resources, EventPool& events, IEntityHelper& helper)
    : resources_(resources), events_(events), helper_(helper) {}

// After an explicit Shutdown this second call finds the containers empty. The helper must outlive
// the manager, because clearing the groups can release instances through it.
EntityManager::~EntityManager() {
    Shutdown();
}

bool EntityManager::AddEntityGroup(const std::string& name, float autoReleaseInterval, int capacity,
                                   float expireTime, int priority) {
    if (name.empty() || HasEntityGroup(name)) {
        spdlog::error("entity group '{}' cannot be added: empty or already present", name);
        return false;
    }
    PoolParams params{autoReleaseInterval, capacity, expireTime, priority};
    // Release callback of the pool. The reference reads null when the object was already destroyed
    // elsewhere, and then the helper has nothing to release.
    groups_[name] = std::make_unique<Pool>(params, [this](Instance& instance) {
        if (engine::GameObject* object = instance.object.Get()) {
            helper_.ReleaseEntity(*object);
        }
    });
    return true;
}

std::size_t EntityManager::GroupInstanceCount(const std::string& name) const {
    const auto it = groups_.find(name);
    return it == groups_.end() ? 0 : it->second->Count();
}

void EntityManager::ShowEntity(int entityId, EntityLogicType logicType,
                               const std::string& assetName, const std::string& groupName,
                               int priority, std::any userData) {
    // An id stands for one entity from the request until its hide, so a duplicate show is refused
    // and the first one carries on untouched.
    if (HasEntity(entityId) || IsLoadingEntity(entityId)) {
        spdlog::error("entity {} is already shown or loading; show of '{}' ignored", entityId,
                      assetName);
        return;
    }
    const auto group = groups_.find(groupName);
    if (group == groups_.end()) {
        spdlog::error("entity {} cannot be shown: no entity group '{}'", entityId, groupName);
        return;
    }
    const std::uint64_t serial = nextSerial_++;
    Pool& pool = *group->second;
    // Built before logicType is moved into the record below. A key such as "Hero|PlayerEntity"
    // includes the logic name because the logic component stays on the pooled object.
    const std::string key = PoolKey(assetName, logicType);
    Instance* pooled = pool.Spawn(key);
    // An instance whose object was destroyed from outside can only be forgotten.
    while (pooled != nullptr && !pooled->Alive()) {
        pool.Remove(pooled);
        pooled = pool.Spawn(key);
    }
    // The record must exist before LoadAsset is called: the callback looks it up by id, and a
    // result that arrived without it would be dropped.
    loading_.emplace(entityId, Loading{serial,
                                       std::move(logicType),
                                       assetName,
                                       groupName,
                                       std::move(userData),
                                       pooled,
                                       nullptr,
                                       {}});
    if (pooled != nullptr) {
        MarkReady(entityId, serial);  // completes at the next Update, like a load
        return;
    }
    // The serial tells a cancelled show from a later show that reused the same id.
    auto callbacks = LoadAssetCallbacks::Either(
        [this, entityId, serial](std::shared_ptr<const Asset> asset, const std::string& error) {
            // Say entity 7 is shown with serial 1, hidden, then shown again with serial 2: the
            // first load still reports, finds serial 2 here and leaves the new show alone.
            const auto it = loading_.find(entityId);
            if (it == loading_.end() || it->second.serial != serial) {
                return;
            }
            // Only stored here; Update later picks Complete or Fail by whether the error is empty.
            it->second.asset = std::move(asset);
            it->second.error = error;
            MarkReady(entityId, serial);
        });
    resources_.LoadAsset(assetName, AssetType::Template, priority, std::move(callbacks));
}

// Cancelling a pending show runs no OnHide and fires no event, since OnShow never ran. Its entry
// in ready_ may remain, and Update skips it because the record is gone.
void EntityManager::HideEntity(int entityId, std::any userData) {
    const auto loading = loading_.find(entityId);
    if (loading != loading_.end()) {
        // ShowEntity already took this instance from the pool, so it has to be handed back or it
        // would stay in use with no entity.
        if (loading->second.pooled != nullptr) {
            groups_.at(loading->second.groupName)->Unspawn(loading->second.pooled);
        }
        loading_.erase(loading);
        return;
    }
    const auto it = entities_.find(entityId);
    if (it == entities_.end()) {
        spdlog::error("entity {} cannot be hidden: it is neither shown nor loading", entityId);
        return;
    }
    Hide(*it->second, false, userData);
}

void EntityManager::HideAllLoadedEntities() {
    clearing_ = true;
    // Starts again from begin() each time because OnHide may hide other entities and invalidate an
    // iterator. ShowEntity adds nothing to entities_ by itself, so the map keeps shrinking.
    while (!entities_.empty()) {
        Hide(*entities_.begin()->second, false, {});
    }
    clearing_ = false;
}

void EntityManager::HideAllLoadingEntities() {
    // Ids are copied first because HideEntity erases from loading_, the map being walked.
    std::vector<int> ids;
    for (const auto& [id, loading] : loading_) {
        ids.push_back(id);
    }
    for (int id : ids) {
        HideEntity(id);
    }
}

Entity* EntityManager::GetEntity(int entityId) const {
    const auto it = entities_.find(entityId);
    return it == entities_.end() ? nullptr : it->second.get();
}

// Pointers in ascending id order; each is valid only until its entity is hidden.
std::vector<Entity*> EntityManager::GetAllLoadedEntities() const {
    std::vector<Entity*> all;
    for (const auto& [id, entity] : entities_) {
        all.push_back(entity.get());
    }
    return all;
}

bool EntityManager::AttachEntity(int childId, int parentId) {
    Entity* child = GetEntity(childId);
    Entity* parent = GetEntity(parentId);
    // The last test refuses a loop: with entity 2 already under entity 1, attaching 1 to 2 fails
    // because the new parent lies below the child.
    if (child == nullptr || parent == nullptr || child == parent || !child->Handle() ||
        !parent->Handle() ||
        parent->Handle()->GetTransform().IsChildOf(child->Handle()->GetTransform())) {
        spdlog::error("entity {} cannot be attached to entity {}", childId, parentId);
        return false;
    }
    // Leaving the old parent first keeps a child in one children_ list at a time and lets the old
    // parent's logic hear of the loss.
    if (child->parent_ != nullptr) {
        DetachEntity(childId);
    }
    child->Handle()->GetTransform().SetParent(&parent->Handle()->GetTransform());
    child->parent_ = parent;
    parent->children_.push_back(child);
    // The transform and both links are already set, so the callbacks see the finished attachment,
    // the child's logic first.
    if (child->Logic() != nullptr && parent->Logic() != nullptr) {
        child->Logic()->OnAttachTo(*parent->Logic());
        parent->Logic()->OnAttached(*child->Logic());
    }
    return true;
}

// Returns false, without logging, when the child is not shown or has no parent. Links are cleared
// before the callbacks, so these already see the two apart.
bool EntityManager::DetachEntity(int childId) {
    Entity* child = GetEntity(childId);
    if (child == nullptr || child->parent_ == nullptr) {
        return false;
    }
    Entity* parent = child->parent_;
    if (engine::GameObject* object = child->Handle()) {
        object->GetTransform().SetParent(nullptr);
    }
    child->parent_ = nullptr;
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), child), siblings.end());
    if (child->Logic() != nullptr && parent->Logic() != nullptr) {
        child->Logic()->OnDetachFrom(*parent->Logic());
        parent->Logic()->OnDetached(*child->Logic());
    }
    return true;
}

void EntityManager::Update(float elapsedSeconds, float realElapsedSeconds) {
    // Completing a show runs game code that may show or hide others: walk a snapshot.
    std::vector<std::pair<int, std::uint64_t>> ready;
    // Shows that become ready while this batch runs land in the emptied ready_ and wait for the
    // next Update.
    ready.swap(ready_);
    for (const auto& [id, serial] : ready) {
        const auto it = loading_.find(id);
        if (it == loading_.end() || it->second.serial != serial) {
            continue;  // cancelled by a hide
        }
        // The record leaves loading_ before completion, so during OnShow the id counts as shown
        // and not also as loading, and after a failure it is free for another show.
        Loading loading = std::move(it->second);
        loading_.erase(it);
        if (loading.error.empty()) {
            Complete(id, loading);
        } else {
            Fail(id, loading);
        }
    }
    for (Entity* entity : GetAllLoadedEntities()) {
        EntityLogic* logic = HasEntity(entity->Id()) ? entity->Logic() : nullptr;
        if (logic != nullptr) {
            logic->OnUpdate(elapsedSeconds, realElapsedSeconds);
        }
    }
    // Pools advance last and by real time, unlike the logics, which receive both times.
    for (auto& [name, pool] : groups_) {
        pool->Update(realElapsedSeconds);
    }
}

void EntityManager::Complete(int entityId, Loading& loading) {
    Pool& pool = *groups_.at(loading.groupName);
    Instance* instance = loading.pooled;
    // Checked again because the object may have been destroyed between ShowEntity and this Update.
    if (instance != nullptr && !instance->Alive()) {
        pool.Remove(instance);
        loading.error = "pooled instance of '" + loading.assetName + "' was destroyed";
        Fail(entityId, loading);
        return;
    }
    if (instance == nullptr) {
        engine::GameObject* object = helper_.InstantiateEntity(*loading.asset);
        if (object == nullptr) {
            loading.error = "entity template '" + loading.assetName + "' could not be built";
            Fail(entityId, loading);
            return;
        }
        object->SetActive(false);
        auto logic = loading.logicType.create();
        EntityLogic& added = static_cast<EntityLogic&>(object->AddComponent(std::move(logic)));
        instance = &pool.Register(PoolKey(loading.assetName, loading.logicType),
                                  std::make_unique<Instance>(Instance{object, added}));
        // Runs only for a newly built instance, and before entity_ is set, so GetEntity() is still
        // null inside OnInit.
        added.OnInit(loading.userData);
    }
    engine::GameObject& object = *instance->object.Get();
    auto entity = std::make_unique<Entity>(entityId, loading.assetName, loading.groupName,
                                           loading.logicType.name, object, *instance->logic.Get());
    Entity& shown = *entity;
    // Recorded before OnShow so that the logic can find its own entity by id and attach others to
    // it.
    entities_[entityId] = std::move(entity);
    // Entity keeps only the object and logic; Hide needs this pointer to return the instance to
    // the pool.
    shownInstances_[entityId] = instance;
    instance->logic->entity_ = &shown;
    object.SetActive(true);
    instance->logic->OnShow(loading.userData);
    events_.Fire(this, std::make_shared<ShowEntitySuccessEventArgs>(&shown, 0.0f,
                                                                    std::move(loading.userData)));
}

// No instance has to be returned here: a dead pooled one was already removed, and the other
// failures come before one is registered.
void EntityManager::Fail(int entityId, Loading& loading) {
    spdlog::error("entity {} of '{}' could not be shown: {}", entityId, loading.assetName,
                  loading.error);
    events_.Fire(this, std::make_shared<ShowEntityFailureEventArgs>(
                           entityId, loading.assetName, loading.groupName, loading.error,
                           std::move(loading.userData)));
}

void EntityManager::Hide(Entity& entity, bool isShutdown, const std::any& userData) {
    // Children are detached, not hidden, so they stay active when this object is deactivated.
    // DetachEntity removes the last child from the list, which ends the loop.
    while (!entity.children_.empty()) {
        DetachEntity(entity.children_.back()->Id());
    }
    if (entity.parent_ != nullptr) {
        DetachEntity(entity.Id());
    }
    const int id = entity.Id();
    if (EntityLogic* logic = entity.Logic()) {
        // OnHide can still reach its entity; the link is cut only afterwards.
        logic->OnHide(isShutdown, userData);
        logic->entity_ = nullptr;
    }
    if (engine::GameObject* object = entity.Handle()) {
        object->SetActive(false);
    }
    const auto group = groups_.find(entity.GroupName());
    if (group != groups_.end()) {
        group->second->Unspawn(shownInstances_.at(id));
    }
    shownInstances_.erase(id);
    // Keeps the record alive past the erase, so its names can be read for the event while the id
    // is already free.
    auto record = std::move(entities_.at(id));
    entities_.erase(id);
    if (!isShutdown) {
        events_.Fire(this, std::make_shared<HideEntityCompleteEventArgs>(
                               id, record->EntityAssetName(), record->GroupName(), userData));
    }
}

// The pools go last because shown entities and pending shows hold pointers to their instances.
// Loading shows are cancelled after the hides, which also catches shows requested from OnHide. No
// hide events are fired.
void EntityManager::Shutdown() {
    clearing_ = true;
    while (!entities_.empty()) {
        Hide(*entities_.begin()->second, true, {});
    }
    clearing_ = false;
    HideAllLoadingEntities();
    ready_.clear();
    groups_.clear();
}

}  // namespace framework
