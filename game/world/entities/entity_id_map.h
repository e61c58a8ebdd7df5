#pragma once

#include <cstdint>
#include <unordered_map>

#include "framework/entity/entity.h"
#include "framework/entity/entity_manager.h"

// Server entity ids to local entity ids and back, and the one source of new local ids: ids
// start at 1 and are never reused, for server-mapped and client-only entities alike.
class EntityIDMap {
public:
    static std::unordered_map<std::int32_t, std::uint64_t> idCSMap;
    static std::unordered_map<std::uint64_t, std::int32_t> idSCMap;
    static std::int32_t autoID;

    static void Init();
    // A new local id mapped to srvID; an earlier mapping of srvID is replaced.
    static std::int32_t GetNewID(std::uint64_t srvID);
    // A new local id of a client-only entity, mapped to nothing.
    static std::int32_t GetNewID();
    static void RemoveID(std::int32_t entityID);
    // Maps a local id to another server id: the same entity stands for a new server entity.
    // An earlier mapping of srvID to another local id is dropped.
    static void Rebind(std::int32_t entityID, std::uint64_t srvID);
    // 0 when unmapped.
    static std::uint64_t GetID(std::int32_t id);
    static std::int32_t GetID(std::uint64_t id);
    // The shown entity of a server id; null when unmapped or not (yet) shown.
    static framework::Entity* GetEntity(const framework::EntityManager& entityComp,
                                        std::uint64_t id);
    // Hides (or cancels the show of) the mapped entity and forgets the mapping.
    static void HideEntity(framework::EntityManager& entityComp, std::uint64_t id);
};
