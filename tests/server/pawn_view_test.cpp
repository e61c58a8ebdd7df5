/*
 * Checks what clients are told about each other's pawns as these enter, walk across AOI cells and
 * disconnect. The fixture acts for each client, and what the world sends collects in that client's
 * link until Take hands it over. The tests therefore call Take before the step they examine, so
 * that the next Take shows only what that step caused. Positions are chosen by cell: cells are 16
 * units wide, and a pawn sees its own cell and those next to it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "ptm/lobby.pb.h"
#include "tests/server/open_world_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using namespace world_fixture;

// Entering, crossing area-of-interest cells and leaving.
class PawnViewTest : public OpenWorldTest {};

// --- entering and the area of interest --------------------------------------------------------

TEST_F(PawnViewTest, EnterPlacesPawnsOnFreeSpawnCellCentres) {
    Client& a = Enter("device-a");
    Client& b = Enter("device-b");
    // The spawn point (8, 8) names a cell of the map, whose centre is at 8.5. The second pawn gets
    // the next point because the first is taken.
    EXPECT_FLOAT_EQ(a.x, 8.5f);
    EXPECT_FLOAT_EQ(a.z, 8.5f);
    EXPECT_FLOAT_EQ(b.x, 40.5f);
    EXPECT_FLOAT_EQ(b.z, 8.5f);
}

TEST_F(PawnViewTest, EnteringInViewSendsEnterRecordsBothWays) {
    Client& a = Enter("device-a");
    Walk(a, 30.5f, 8.5f);  // AOI cell 1: sees the second spawn point's cell
    // Drops what came before, so that the Take further down holds only what the entry of b caused.
    a.link.Take();
    // Verify stops short of entering, so the request is sent by hand and its replies can be read
    // from the first one on.
    Client& b = Verify("device-b");
    Send(b, ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    const std::vector<Received> toB = b.link.Take();
    ASSERT_GE(toB.size(), 2u);
    EXPECT_EQ(toB[0].id, ptm::Cmd_EnterCellOk);
    EXPECT_EQ(AoiOf(toB), (std::vector<std::pair<bool, std::uint64_t>>{{true, a.entity}}));
    const std::vector<Received> toA = a.link.Take();
    EXPECT_EQ(AoiOf(toA), (std::vector<std::pair<bool, std::uint64_t>>{{true, b.entity}}));
    // The record carries the pawn's type, position and full property stream.
    const auto& aois = toA[0].As<ptm::EntityAOIS>();
    const AoiEntry entry = ReadAoiRecords(aois)[0];
    EXPECT_EQ(entry.entity.entitytype(), "Player");
    EXPECT_FLOAT_EQ(entry.entity.pos().x(), 40.5f);
    EXPECT_EQ(ReadPawnProperties(entry.entity.propnum(), entry.entity.properties()).at("Name"),
              "nil");
}

TEST_F(PawnViewTest, CrossingCellsSendsEnterAndLeaveToBothSides) {
    Client& a = Enter("device-a");  // AOI cell (0, 0)
    Client& b = Enter("device-b");  // AOI cell (2, 0): out of view
    EXPECT_TRUE(AoiOf(a.link.Take()).empty());
    // The border between cells 1 and 2 is at x = 32, so the single unit from 32.5 to 31.5 decides
    // whether the two pawns see each other.
    Walk(b, 32.5f, 8.5f);  // still cell 2
    EXPECT_TRUE(AoiOf(a.link.Take()).empty());
    Walk(b, 31.5f, 8.5f);  // cell 1: now they see each other
    EXPECT_EQ(AoiOf(a.link.Take()),
              (std::vector<std::pair<bool, std::uint64_t>>{{true, b.entity}}));
    EXPECT_EQ(AoiOf(b.link.Take()),
              (std::vector<std::pair<bool, std::uint64_t>>{{true, a.entity}}));
    Walk(b, 32.5f, 8.5f);  // back to cell 2
    EXPECT_EQ(AoiOf(a.link.Take()),
              (std::vector<std::pair<bool, std::uint64_t>>{{false, b.entity}}));
    EXPECT_EQ(AoiOf(b.link.Take()),
              (std::vector<std::pair<bool, std::uint64_t>>{{false, a.entity}}));
}

TEST_F(PawnViewTest, ACrowdedViewArrivesInSeveralBoundedMessages) {
    // Three spawn points shared in turn: every third pawn stands on the first one.
    for (int i = 0; i < 210; ++i) {
        // 210 pawns over three points put 70 on each. The last pawn is the 211th and stands on the
        // first point again; the other two points are two cells away and out of its view.
        Enter("device-" + std::to_string(i));
    }
    Client& last = Verify("device-last");
    Send(last, ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    const std::vector<Received> got = last.link.Take();
    std::set<std::uint64_t> seen;
    int messages = 0;
    for (const Received& r : got) {
        if (r.id == ptm::Cmd_EntityAOIS) {
            ++messages;
            const auto& aois = r.As<ptm::EntityAOIS>();
            EXPECT_LE(aois.data_size(), 64);
            EXPECT_EQ(aois.num(), static_cast<std::uint32_t>(aois.data_size()));
            for (const AoiEntry& e : ReadAoiRecords(aois)) {
                EXPECT_TRUE(e.enter);
                // The insert fails on an id that was already there, so no pawn may be announced
                // twice, even across messages.
                EXPECT_TRUE(seen.insert(e.entity.entityid()).second);
            }
        }
    }
    EXPECT_EQ(seen.size(), 70u);
    // 70 records at no more than 64 a message need two messages.
    EXPECT_EQ(messages, 2);
}

TEST_F(PawnViewTest, DisconnectSendsLeaveToWatchersOnly) {
    WorldSettings settings;
    // Without a grace period the pawn goes at the disconnect itself, so the leave record can be
    // checked right away.
    settings.grace = Clock::duration::zero();
    Build(settings);
    Client& a = Enter("device-a");
    Client& b = Enter("device-b");
    // x = 20.5 lies in cell 1, next to the cell of a. From its spawn point in cell 2, b would
    // leave unseen and a would be told nothing.
    Walk(b, 20.5f, 8.5f);
    a.link.Take();
    world_->Disconnect(b.session, now_);
    EXPECT_EQ(AoiOf(a.link.Take()),
              (std::vector<std::pair<bool, std::uint64_t>>{{false, b.entity}}));
    EXPECT_EQ(world_->PlayerCount(), 1u);
}

TEST_F(PawnViewTest, EnteringTwiceCloses) {
    Client& a = Enter("device-a");
    // Enter has already sent this request once for a, so this is the second.
    Send(a, ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    EXPECT_EQ(a.link.closed, "entered the world twice");
}

TEST_F(PawnViewTest, DebugAOIDescribesTheGrid) {
    // The client is verified but has not entered, and the request must be answered all the same.
    Client& a = Verify("device-a");
    Send(a, ptm::Cmd_DebugAOIReq, ptm::DebugAOIReq());
    const std::vector<Received> replies = a.link.Take();
    ASSERT_EQ(replies.size(), 1u);
    const auto& resp = replies[0].As<ptm::DebugAOIResp>();
    EXPECT_FLOAT_EQ(resp.width(), 64);
    EXPECT_FLOAT_EQ(resp.hegith(), 64);
    // 64 units at 16 a cell make 4 cells each way.
    EXPECT_EQ(resp.gridwidthnum(), 4);
    EXPECT_EQ(resp.gridheightnum(), 4);
    EXPECT_FLOAT_EQ(resp.aoidist(), 16);
}

}  // namespace
