/*
 * Runs the world with server-side players and judges them by what one connected client is sent.
 * Time moves in steps of 50 ms, and the client's link is emptied after each, so a message can be
 * tied to its step or gathered for later checks. The tests cover walking and bombing, the times
 * carried by moves, and coming back after being killed.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "tests/server/gameplay_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using namespace gameplay_fixture;

// Server-side players.
class BotsTest : public GameplayTest {};

// --- bots -----------------------------------------------------------------------------------

TEST_F(BotsTest, BotsWalkAndBombTheBlocksBesideThem) {
    WorldSettings settings;
    settings.bots = 2;
    Build(settings);
    Client& watcher = Enter("device-a");
    std::set<std::uint64_t> bots;
    for (const ptm::EnterAOI& pawn : Entered(watcher.entered, "Player")) {
        bots.insert(pawn.entityid());
    }
    ASSERT_EQ(bots.size(), 2u);
    std::vector<Received> seen;
    // 20 steps a second for 60 seconds make one minute of game time.
    for (int tick = 0; tick < 20 * 60; ++tick) {
        Advance(std::chrono::milliseconds(50));
        std::vector<Received> in = watcher.link.Take();
        seen.insert(seen.end(), in.begin(), in.end());
    }
    std::set<std::uint64_t> moved;
    for (const Received& r : seen) {
        if (r.id == ptm::Cmd_MoveUpdate) {
            moved.insert(r.As<ptm::MoveUpdate>().entityid());
        }
    }
    // Equal sets mean that each bot moved and that nobody else did; the watcher stands still.
    EXPECT_EQ(moved, bots);
    std::set<std::uint64_t> owners;
    for (const ptm::EnterAOI& bomb : Entered(seen, "BombEntity")) {
        BoomProperty record;
        record.UpdateData(bomb.propnum(), Bytes(bomb.properties()));
        owners.insert(record.Owner);
    }
    EXPECT_FALSE(owners.empty());
    // std::includes needs sorted ranges, which std::set provides. It asks for a subset, as a bot
    // may go the whole minute without dropping a bomb.
    EXPECT_TRUE(std::includes(bots.begin(), bots.end(), owners.begin(), owners.end()));
    std::uint64_t destructible = 0;
    // State changes are looked up by entity id, so the block's cell is first turned into its id.
    for (const ptm::EnterAOI& block : Entered(watcher.entered, "BlockEntity")) {
        if (CellRules::CellOf(block.pos().x(), block.pos().z()) == kDestructible) {
            destructible = block.entityid();
        }
    }
    const std::vector<std::int32_t> states = BlockStates(seen, destructible);
    ASSERT_FALSE(states.empty());
    // Only the first change is fixed: the block must be destroyed, but it may stand up again later
    // in the minute.
    EXPECT_EQ(states.front(), 1);
}

TEST_F(BotsTest, ABotsMoveCarriesTheTimeSinceItsPreviousMove) {
    WorldSettings settings;
    settings.bots = 2;
    Build(settings);
    Client& watcher = Enter("device-a");
    // The step of each bot's latest move. A bot's first move has no predecessor here and is only
    // recorded.
    std::map<std::uint64_t, int> lastTick;
    int checked = 0;
    for (int tick = 0; tick < 20 * 20; ++tick) {
        Advance(std::chrono::milliseconds(50));
        for (const Received& r : watcher.link.Take()) {
            if (r.id != ptm::Cmd_MoveUpdate) {
                continue;
            }
            const auto& move = r.As<ptm::MoveUpdate>();
            const auto previous = lastTick.find(move.entityid());
            if (previous != lastTick.end()) {
                // The timestamp is a span in seconds: moves seen at steps 10 and 14 must give 4 *
                // 0.05 = 0.2.
                EXPECT_NEAR(move.timestamp(), 0.05f * static_cast<float>(tick - previous->second),
                            1e-4f);
                ++checked;
            }
            lastTick[move.entityid()] = tick;
        }
    }
    // Without this the test would also pass if no bot had moved twice.
    EXPECT_GT(checked, 0);
}

TEST_F(BotsTest, AKilledBotRelivesAfterAFewSeconds) {
    WorldSettings settings;
    settings.bots = 1;
    settings.dev = true;
    Build(settings);
    Client& a = Enter("device-a");
    SetRole(a, 3);
    a.link.Take();
    // The answer to this skill names its target, which is how the test learns the bot's entity id.
    UseSkill(a, 0);
    const std::vector<ptm::UseSkillResp> hat = SkillAnswers(a.link.Take());
    ASSERT_EQ(hat.size(), 1u);
    const std::uint64_t bot = hat[0].targetentityid();
    ASSERT_NE(bot, 0u);
    Request<ptm::TouchShieldReq>(a, ptm::Cmd_TouchShieldReq,
                                 &ptm::TouchShieldReq::set_targetentityid, bot);
    // Pawn state 2 is the killed state; the bot has to return to 0 below.
    EXPECT_EQ(PawnStates(a.link.Take(), bot), std::vector<std::uint32_t>{2});
    std::vector<Received> seen;
    // 80 steps of 50 ms allow the bot 4 seconds to come back.
    for (int tick = 0; tick < 80; ++tick) {
        Advance(std::chrono::milliseconds(50));
        std::vector<Received> in = a.link.Take();
        seen.insert(seen.end(), in.begin(), in.end());
    }
    EXPECT_EQ(CountOf(seen, ptm::Cmd_ReliveResp), 1);
    const std::vector<std::uint32_t> states = PawnStates(seen, bot);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), 0u);
}

}  // namespace
