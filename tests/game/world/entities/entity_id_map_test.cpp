#include "game/world/entities/entity_id_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// One step against the map and what both directions say after it.
struct Step {
    std::string does;  // "new SRV", "client", "remove LOCAL", "init"
    std::uint64_t server;
    std::int32_t local;
    std::int32_t returned;  // of new / client
    std::vector<std::pair<std::int32_t, std::uint64_t>> localToServer;
    std::vector<std::pair<std::uint64_t, std::int32_t>> serverToLocal;
};

TEST(EntityIDMapTest, IdsGrowFromOneAndMapBothWays) {
    const std::vector<Step> steps = {
        {"new", 500, 0, 1, {{1, 500}}, {{500, 1}}},
        {"client", 0, 0, 2, {{2, 0}}, {}},
        {"new", 600, 0, 3, {{3, 600}, {1, 500}}, {{600, 3}}},
        // A second id for 500 takes over the reverse entry; the old local one still maps.
        {"new", 500, 0, 4, {{4, 500}, {1, 500}}, {{500, 4}}},
        // Forgetting the old local id leaves the newer mapping of 500 alone.
        {"remove", 0, 1, 0, {{1, 0}, {4, 500}}, {{500, 4}}},
        {"remove", 0, 4, 0, {{4, 0}}, {{500, 0}}},
        {"remove", 0, 99, 0, {{99, 0}, {3, 600}}, {{600, 3}}},
        {"init", 0, 0, 0, {{3, 0}, {0, 0}}, {{600, 0}, {0, 0}}},
        {"new", 700, 0, 1, {{1, 700}}, {{700, 1}}},
        // The same local entity stands for another server entity; the old one is unmapped.
        {"rebind", 800, 1, 0, {{1, 800}}, {{800, 1}, {700, 0}}},
        {"new", 900, 0, 2, {{2, 900}}, {{900, 2}}},
        // Taking a server id from another local id leaves that one mapped to nothing.
        {"rebind", 900, 1, 0, {{1, 900}, {2, 0}}, {{900, 1}, {800, 0}}},
    };
    EntityIDMap::Init();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.does + " " + std::to_string(step.server) + "/" +
                     std::to_string(step.local));
        if (step.does == "new") {
            EXPECT_EQ(EntityIDMap::GetNewID(step.server), step.returned);
        } else if (step.does == "client") {
            EXPECT_EQ(EntityIDMap::GetNewID(), step.returned);
        } else if (step.does == "remove") {
            EntityIDMap::RemoveID(step.local);
        } else if (step.does == "rebind") {
            EntityIDMap::Rebind(step.local, step.server);
        } else {
            EntityIDMap::Init();
        }
        for (const auto& [local, server] : step.localToServer) {
            EXPECT_EQ(EntityIDMap::GetID(local), server) << "local " << local;
        }
        for (const auto& [server, local] : step.serverToLocal) {
            EXPECT_EQ(EntityIDMap::GetID(server), local) << "server " << server;
        }
    }
}

}  // namespace
