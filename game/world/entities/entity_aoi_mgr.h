#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "framework/entity/entity_manager.h"
#include "framework/event/event_pool.h"
#include "game/network/event_helper.h"

namespace ptm {
class EnterAOI;
}  // namespace ptm

// Turns the server's area-of-interest traffic into local entities: shows what entered, hides
// what left, and routes property syncs and moves to the shown entities.
class EntityAOIMgr {
public:
    // Per entity whose show is still loading; beyond it the oldest sync is dropped.
    static constexpr std::size_t MaxQueuedSyncs = 64;

    EntityAOIMgr(framework::EventPool& events, framework::EntityManager& entities);
    EntityAOIMgr(const EntityAOIMgr&) = delete;
    EntityAOIMgr& operator=(const EntityAOIMgr&) = delete;

    void OnEntityPosUpdate(void* sender, const framework::GameEventArgs& e);
    void OnEntityAOIs(void* sender, const framework::GameEventArgs& e);
    void OnEntityPropsSync(void* sender, const framework::GameEventArgs& e);

    // Each returns the local id it showed or hid, 0 when it did neither.
    std::int32_t AddAOIEntity(const ptm::EnterAOI& aoiData);
    std::int32_t RemoveAOIEntity(const ptm::EnterAOI& aoiData);

    // Hides every entity the server's view showed, all but the one of `keepServerId`, and
    // forgets their syncs: a fresh view is about to describe the world again.
    void DropRemoteEntities(std::uint64_t keepServerId);

    // Property syncs waiting for the show of a local entity id.
    std::size_t QueuedSyncs(std::int32_t entityId) const;

private:
    struct QueuedSync {
        std::uint32_t num;
        std::string data;
    };

    void InitEvents();
    // Applies the records of an encoded EntityAOIS in the order they were sent.
    void ApplyEncoded(std::string_view body);
    void ApplyRecord(std::string_view value);
    void ApplySync(framework::Entity& entity, std::uint32_t num, std::string_view data);
    void Queue(std::int32_t entityId, std::uint32_t num, std::string data);
    void ApplyQueued(framework::Entity& entity);
    // Applies the queues of shows that completed and drops those of shows that did not.
    void SettleQueued();
    void Forget(std::int32_t entityId) { queuedSyncs.erase(entityId); }

    framework::EventPool& events_;
    framework::EntityManager& entities_;
    std::unique_ptr<EventHelper> eventHelper;
    // Copies, since a delivered message lives only as long as its delivery.
    std::unordered_map<std::int32_t, std::deque<QueuedSync>> queuedSyncs;
};
