/*
 * Keeps two static maps, one for each direction, which GetNewID, Rebind and RemoveID update
 * together. Zero can stand for "unmapped" because the counter is incremented before use, making 1
 * the first id.
 */
#include "game/world/entities/entity_id_map.h"

std::unordered_map<std::int32_t, std::uint64_t> EntityIDMap::idCSMap;
std::unordered_map<std::uint64_t, std::int32_t> EntityIDMap::idSCMap;
std::int32_t EntityIDMap::autoID = 0;

void EntityIDMap::Init() {
    // Numbering restarts at 1, so entities holding earlier local ids must be gone by then.
    autoID = 0;
    idCSMap = {};
    idSCMap = {};
}

std::int32_t EntityIDMap::GetNewID(std::uint64_t srvID) {
    ++autoID;
    idCSMap[autoID] = srvID;
    idSCMap[srvID] = autoID;
    return autoID;
}

std::int32_t EntityIDMap::GetNewID() {
    return ++autoID;
}

void EntityIDMap::RemoveID(std::int32_t entityID) {
    const auto local = idCSMap.find(entityID);
    if (local == idCSMap.end()) {
        return;
    }
    // A later GetNewID for the same server id owns the reverse entry now; keep it.
    const auto server = idSCMap.find(local->second);
    // Example: server id 900 is mapped to local 3 and then to local 4. RemoveID(3) erases only the
    // entry of 3, because 900 now leads to 4.
    if (server != idSCMap.end() && server->second == entityID) {
        idSCMap.erase(server);
    }
    idCSMap.erase(local);
}

void EntityIDMap::Rebind(std::int32_t entityID, std::uint64_t srvID) {
    if (const std::int32_t previous = GetID(srvID); previous != 0 && previous != entityID) {
        idCSMap.erase(previous);
    }
    // This clears the old server id of entityID. When local 5 moves from 100 to 200, a lookup of
    // 100 must no longer find 5.
    RemoveID(entityID);
    idCSMap[entityID] = srvID;
    idSCMap[srvID] = entityID;
}

std::uint64_t EntityIDMap::GetID(std::int32_t id) {
    const auto it = idCSMap.find(id);
    return it == idCSMap.end() ? 0 : it->second;
}

std::int32_t EntityIDMap::GetID(std::uint64_t id) {
    const auto it = idSCMap.find(id);
    return it == idSCMap.end() ? 0 : it->second;
}

framework::Entity* EntityIDMap::GetEntity(const framework::EntityManager& entityComp,
                                          std::uint64_t id) {
    const std::int32_t local = GetID(id);
    return local == 0 ? nullptr : entityComp.GetEntity(local);
}

void EntityIDMap::HideEntity(framework::EntityManager& entityComp, std::uint64_t id) {
    const std::int32_t local = GetID(id);
    if (local == 0) {
        return;
    }
    // The manager may no longer know the entity; the mapping is dropped either way.
    if (entityComp.HasEntity(local) || entityComp.IsLoadingEntity(local)) {
        entityComp.HideEntity(local);
    }
    RemoveID(local);
}
