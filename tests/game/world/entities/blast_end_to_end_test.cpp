/*
 * Runs the server's world and the client's world on one map and checks that a dropped bomb ends
 * the same in both. The client is fed through Deliver, which turns the messages waiting on the
 * player's link into client events; Run ticks the server first and then delivers what that tick
 * sent. The two sides keep separate time: Run moves the server's clock, while the client moves on
 * by the frames its fixture runs. The server side also keeps the cell of each block id it sent, so
 * that block states can be compared with the client's destroyed marks.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "game/world/entities/block_entity.h"
#include "game/world/entities/bomb_entity.h"
#include "game/world/entities/explosion_entity.h"
#include "game/world/properties/block_property.h"
#include "game/world/rules/cell_rules.h"
#include "tests/game/world/entities/world_fixture.h"
#include "tests/server/world_fixture.h"

namespace {

// The reference server's world, and the client's world fed with every message the server
// sends to one player, as the channel hands them over.
constexpr const char* kMap = R"([{"Id":1,"Width":12,"Height":12,
    "SpawnPoint":[{"X":4,"Y":4}],
    "BlockItem":[{"X":3,"Y":4,"Type":1},{"X":5,"Y":4,"Type":0},{"X":4,"Y":6,"Type":1},
                 {"X":4,"Y":7,"Type":1}]}])";
// Base and maximum power are both 3, which is the power the expected blast is traced with.
constexpr const char* kRoles =
    R"([{"Id":1,"BaseSpeed":4,"BasePower":3,"BaseCount":1,"MaxSpeed":4,"MaxPower":3,"MaxCount":1}])";

class ServerWorld : public world_fixture::WorldFixture {
public:
    ServerWorld() : world_fixture::WorldFixture(kMap, kRoles) {
        WorldSettings settings;
        settings.propDropChance = 0;
        Build(settings);
    }
    // The server fixture is a gtest test with a pure virtual body; here it is created as a plain
    // member, so it needs an empty one.
    void TestBody() override {}

    world_fixture::Client& Join() { return Enter("e2e-device"); }
    // What the client's RequestDropBoom sends.
    void DropBoom(world_fixture::Client& c) { Send(c, ptm::Cmd_DropBoomReq, ptm::DropBoomReq()); }
    void Advance(World::Clock::duration d) {
        // The whole duration passes in a single tick: 2600 ms is one jump, not many small steps.
        now_ += d;
        world_->Tick(now_);
    }
    std::uint64_t BlockAt(Cell cell) const {
        for (const auto& [id, block] : blockCells) {
            if (block == cell) {
                return id;
            }
        }
        return 0;
    }
    // Filled by Deliver in order of arrival and never pruned, so a destroyed block keeps its entry
    // and can be found again.
    std::vector<std::pair<std::uint64_t, Cell>> blockCells;
};

class BlastEndToEndTest : public testing::Test, public WorldFixture {
protected:
    BlastEndToEndTest() {
        maps.Init(kMap);
        MapBlockData::SetCurrent(std::make_shared<MapBlockData>(&maps));
        player = &server.Join();
        // Set before the first delivery, so that the enter messages are handled with the map and
        // the player's own id in place.
        PlayerData::Instance().EntityId = player->entity;
        Deliver(player->entered);
    }

    // Hands the server's messages to the client as its channel would, then runs frames.
    void Deliver(const std::vector<Received>& messages) {
        for (const Received& r : messages) {
            if (r.id == ptm::Cmd_EntityAOIS) {
                for (const AoiEntry& e : ReadAoiRecords(r.As<ptm::EntityAOIS>())) {
                    if (e.enter && e.entity.entitytype() == "BlockEntity") {
                        server.blockCells.emplace_back(
                            e.entity.entityid(),
                            CellRules::CellOf(e.entity.pos().x(), e.entity.pos().z()));
                    }
                }
                GameEntry::Event().Fire(nullptr,
                                        std::make_shared<EventArgs>(r.id, EventUserData(r.msg),
                                                                    r.msg->SerializeAsString()));
            } else if (r.id == ptm::Cmd_PropsSyncClient || r.id == ptm::Cmd_MoveUpdate) {
                GameEntry::Event().Fire(nullptr,
                                        std::make_shared<EventArgs>(r.id, EventUserData(r.msg)));
            }
        }
        Settle();
    }
    void Run(World::Clock::duration d) {
        server.Advance(d);
        Deliver(player->link.Take());
    }
    // The client's entity of a block the server sent.
    static const BlockEntity* ClientBlock(std::uint64_t id) { return ShownAs<BlockEntity>(id); }

    ServerWorld server;
    world_fixture::Client* player = nullptr;
};

TEST_F(BlastEndToEndTest, TheClientsBlastIsTheServersAndTheBlockStandsAgainWithItsMarkCleared) {
    const std::uint64_t west = server.BlockAt({3, 4});
    ASSERT_NE(west, 0u);
    ASSERT_NE(ClientBlock(west), nullptr);

    server.DropBoom(*player);
    Deliver(player->link.Take());
    const BombEntity* bomb = nullptr;
    for (framework::Entity* entity : GameEntry::Entity().GetAllLoadedEntities()) {
        bomb = bomb != nullptr ? bomb : dynamic_cast<const BombEntity*>(entity->Logic());
    }
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->power, 3);

    // One tick takes the bomb past its fuse. No blast cells are delivered to the client: it walks
    // them itself when the bomb leaves.
    Run(std::chrono::milliseconds(2600));
    // Power 3 from (4, 4): -x stops at the crate at 3, +x at the wall at 5, +z at the crate at
    // (4, 6), -z runs its full length.
    EXPECT_EQ(ExplosionCells(), (std::vector<Cell>{{4, 4}, {4, 5}, {4, 3}, {4, 2}, {4, 1}}));
    // What the server destroyed is what the client's walk marked.
    std::vector<std::string> destroyed;
    for (const auto& [id, cell] : server.blockCells) {
        if (ClientBlock(id)->Property->State == 1) {
            destroyed.push_back(MapBlockData::Key(cell.X, cell.Y));
            EXPECT_FALSE(ClientBlock(id)->mesh->Enabled());
        }
    }
    // State comes from the server's sync and the marks from the client's walk, so equal lists mean
    // both reached the same result separately. The crate at (4, 7) is in neither, as the one at
    // (4, 6) shields it.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"3:4", "4:6"}));
    EXPECT_EQ(MapBlockData::Current()->DestroyedMarks(), destroyed);

    host.Frames(30);  // the client's own half second
    EXPECT_TRUE(ExplosionCells().empty());
    // Long enough for the server to put the crates back; the sync to state 0 shows them again and
    // clears their marks.
    Run(std::chrono::seconds(20));
    EXPECT_EQ(ClientBlock(west)->Property->State, 0);
    EXPECT_TRUE(ClientBlock(west)->mesh->Enabled());
    EXPECT_TRUE(MapBlockData::Current()->DestroyedMarks().empty());
}

}  // namespace
