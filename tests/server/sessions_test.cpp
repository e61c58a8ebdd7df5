#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "ptm/lobby.pb.h"
#include "tests/server/open_world_fixture.h"
#include "tests/support/case_table.h"
#include "tests/support/log_capture.h"

namespace {

using namespace world_fixture;
using std::chrono::milliseconds;

// Sessions and what each one may ask of the world.
class SessionsTest : public OpenWorldTest {
protected:
    // B stands in A's view; both have their entering replies taken.
    void SetUp() override {
        a_ = &Enter("device-a");
        b_ = &Enter("device-b");
        Walk(*b_, 20.5f, 8.5f);
        a_->link.Take();
        b_->link.Take();
    }

    Client* a_ = nullptr;
    Client* b_ = nullptr;
};

struct FloodCase {
    const char* label;
    int request;  // sent by B, 1 ms apart: standing moves or rank board requests
    int count;
    int answer;      // what A (for moves) or B receives for each request that passes
    int mostPassed;  // burst plus a second's refill at most
};

using RequestFlood = CaseTable<SessionsTest, FloodCase>;

TEST_P(RequestFlood, PassesTheBudgetAndLogsTheDropsOnce) {
    const FloodCase& c = GetParam();
    LogCapture log;
    for (int i = 0; i < c.count; ++i) {
        if (c.request == ptm::Cmd_MoveReq) {
            // A tick after each move, so that every admitted move is relayed on its own.
            Move(*b_, b_->x, b_->z, milliseconds(1));
            EndTick();
        } else {
            now_ += milliseconds(1);
            Send(*b_, ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
        }
    }
    Client& receiver = c.request == ptm::Cmd_MoveReq ? *a_ : *b_;
    const int passed = CountOf(receiver.link.Take(), c.answer);
    EXPECT_GT(passed, 0);
    EXPECT_LE(passed, c.mostPassed);
    const auto lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("requests over budget") != std::string::npos;
                            }),
              1);
    EXPECT_TRUE(b_->link.closed.empty()) << "a second of flooding is not yet five";
}

INSTANTIATE_TEST_SUITE_P(Cases, RequestFlood,
                         testing::Values(FloodCase{"standing_moves", ptm::Cmd_MoveReq, 1000,
                                                   ptm::Cmd_MoveUpdate, 10 + 30},
                                         FloodCase{"rank_board_requests", ptm::Cmd_RankBoardReq,
                                                   1000, ptm::Cmd_RankBoardResp, 40 + 60}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SessionsTest, ASessionOverBudgetForFiveSecondsIsClosed) {
    for (int i = 0; i < 4900; ++i) {
        Move(*b_, b_->x, b_->z, milliseconds(1));
    }
    EXPECT_TRUE(b_->link.closed.empty());
    for (int i = 0; i < 200; ++i) {
        Move(*b_, b_->x, b_->z, milliseconds(1));
    }
    EXPECT_FALSE(b_->link.closed.empty());
    EXPECT_TRUE(a_->link.closed.empty());
}

TEST_F(SessionsTest, BurstsWithQuietSecondsBetweenThemAreNeverClosed) {
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 100; ++i) {
            Move(*b_, b_->x, b_->z, milliseconds(1));
        }
        now_ += std::chrono::seconds(2);
    }
    EXPECT_TRUE(b_->link.closed.empty());
}

TEST_F(SessionsTest, AnHonestClientIsNeverThrottled) {
    // Moves every 1/15 s with a stop sent at once, a heartbeat and a rank board request now
    // and then, for a minute.
    int relayed = 0;
    int sent = 0;
    for (int i = 0; i < 15 * 60; ++i) {
        const float dx = i % 30 < 15 ? 0.26f : -0.26f;
        // A tick after each move, so that every admitted move is relayed on its own.
        Move(*b_, b_->x + dx, b_->z, milliseconds(67));
        EndTick();
        Move(*b_, b_->x, b_->z, {});
        EndTick();
        sent += 2;
        if (i % 15 == 0) {
            Send(*b_, ptm::Cmd_HeartBeat, ptm::HeartBeat());
            Send(*b_, ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
        }
        relayed += CountOf(a_->link.Take(), ptm::Cmd_MoveUpdate);
    }
    EXPECT_EQ(relayed, sent);
}

}  // namespace
