#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/base/object_pool.h"
#include "framework/entity/entity.h"
#include "framework/entity/entity_helper.h"
#include "framework/entity/entity_logic_type.h"
#include "framework/event/event_pool.h"
#include "framework/resource/resource_manager.h"

namespace framework {

// Shows entities by id in named groups. A show is asynchronous: the entity appears on a
// later Update, from an unused pooled instance of its group, asset and logic when there is
// one, otherwise from its loaded template (then the logic is added and initialised). Hiding
// returns the instance to its group's pool; hiding a show still loading cancels it.
class EntityManager {
public:
    EntityManager(ResourceManager& resources, EventPool& events, IEntityHelper& helper);
    ~EntityManager();
    EntityManager(const EntityManager&) = delete;
    EntityManager& operator=(const EntityManager&) = delete;

    bool AddEntityGroup(const std::string& name, float autoReleaseInterval, int capacity,
                        float expireTime, int priority);
    bool HasEntityGroup(const std::string& name) const { return groups_.count(name) > 0; }
    std::size_t EntityGroupCount() const { return groups_.size(); }
    // Instances the group holds, shown and pooled.
    std::size_t GroupInstanceCount(const std::string& name) const;

    template <class T>
    void ShowEntity(int entityId, const std::string& assetName, const std::string& groupName,
                    std::any userData = {}) {
        ShowEntity(entityId, EntityLogicType::Of<T>(), assetName, groupName,
                   ResourceManager::kDefaultPriority, std::move(userData));
    }
    void ShowEntity(int entityId, EntityLogicType logicType, const std::string& assetName,
                    const std::string& groupName, int priority, std::any userData);

    // Hides a shown entity or cancels a loading one; an unknown id is logged.
    void HideEntity(int entityId, std::any userData = {});
    void HideAllLoadedEntities();
    void HideAllLoadingEntities();

    // True while every shown entity is being hidden at once (a clear or the shutdown), so
    // that a logic hidden then does not show new entities into the emptying manager.
    bool IsClearing() const { return clearing_; }
    bool HasEntity(int entityId) const { return entities_.count(entityId) > 0; }
    bool IsLoadingEntity(int entityId) const { return loading_.count(entityId) > 0; }
    Entity* GetEntity(int entityId) const;
    // Builds objects from loaded templates, as the entities themselves are built.
    IEntityHelper& Helper() const { return helper_; }
    std::vector<Entity*> GetAllLoadedEntities() const;
    std::size_t LoadingEntityCount() const { return loading_.size(); }

    // Parents the child's object under the parent's; both must be shown.
    bool AttachEntity(int childId, int parentId);
    bool DetachEntity(int childId);

    void Update(float elapsedSeconds, float realElapsedSeconds);
    // Hides everything (isShutdown), drops pending shows and releases every pooled instance.
    void Shutdown();

private:
    struct Instance {
        engine::Ref<engine::GameObject> object;
        engine::Ref<EntityLogic> logic;
        bool Alive() const { return object && logic; }
    };
    using Pool = ObjectPool<Instance>;
    struct Loading {
        std::uint64_t serial;
        EntityLogicType logicType;
        std::string assetName;
        std::string groupName;
        std::any userData;
        Instance* pooled;  // reused instance, or null while the template loads
        std::shared_ptr<const Asset> asset;
        std::string error;  // set when the load failed
    };

    static std::string PoolKey(const std::string& assetName, const EntityLogicType& type) {
        return assetName + '|' + type.name;
    }
    void MarkReady(int entityId, std::uint64_t serial) { ready_.emplace_back(entityId, serial); }
    void Complete(int entityId, Loading& loading);
    void Fail(int entityId, Loading& loading);
    void Hide(Entity& entity, bool isShutdown, const std::any& userData);

    ResourceManager& resources_;
    EventPool& events_;
    IEntityHelper& helper_;
    std::map<std::string, std::unique_ptr<Pool>> groups_;
    std::map<int, std::unique_ptr<Entity>> entities_;
    std::map<int, Loading> loading_;
    // Shows whose instance is at hand, in the order they became so.
    std::vector<std::pair<int, std::uint64_t>> ready_;
    std::map<int, Instance*> shownInstances_;
    std::uint64_t nextSerial_ = 1;
    bool clearing_ = false;
};

}  // namespace framework
