/*
 * Checks role skills against a world on a simulated clock. A test places two players, gives a role
 * by number, sends a skill request with a yaw, and reads the answers from each player's link.
 * Taking a link's frames also empties it, so a test clears old traffic first and stores what it
 * wants to examine twice. Time passes only when a test moves now_ or a helper such as Walk does.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

#include "tests/server/gameplay_fixture.h"
#include "tests/support/case_table.h"
#include "tests/support/log_capture.h"

namespace {

using namespace gameplay_fixture;

// Role skills and the darts that detonate bombs.
class SkillsTest : public GameplayTest {};

// --- skills ---------------------------------------------------------------------------------

TEST_F(SkillsTest, ASkillWaitsFifteenSecondsAndReachesEveryoneWhoSees) {
    EnterTwo();
    SetRole(*a_, 2);
    a_->link.Take();
    b_->link.Take();
    UseSkill(*a_, 0);
    EXPECT_EQ(SkillAnswers(a_->link.Take()).size(), 1u);
    const std::vector<ptm::UseSkillResp> seen = SkillAnswers(b_->link.Take());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].spellerentityid(), a_->entity);
    // 14.9 s after the accepted use the skill is still refused. Another 0.1 s makes exactly 15 s,
    // which is enough, so the limit itself counts as over and the refused try did not restart the
    // wait.
    now_ += std::chrono::milliseconds(14900);
    UseSkill(*a_, 0);
    EXPECT_TRUE(SkillAnswers(a_->link.Take()).empty());
    now_ += std::chrono::milliseconds(100);
    UseSkill(*a_, 0);
    EXPECT_EQ(SkillAnswers(a_->link.Take()).size(), 1u);
}

TEST_F(SkillsTest, ARoleWithoutASkillGetsNoAnswer) {
    EnterTwo();
    UseSkill(*a_, 0);
    EXPECT_TRUE(SkillAnswers(a_->link.Take()).empty());
    // The request is ignored without costing the player the connection.
    EXPECT_TRUE(a_->link.closed.empty());
}

TEST_F(SkillsTest, RepeatedRefusalsAreLoggedOncePerBurst) {
    EnterTwo();
    SetRole(*a_, 2);
    LogCapture log;
    // The first use is accepted and starts the cooldown. The clock then stands still, so the 50
    // that follow are all refused and must leave a single line.
    UseSkill(*a_, 0);
    for (int i = 0; i < 50; ++i) {
        UseSkill(*a_, 0);
    }
    const auto refusals = [&log] {
        const auto lines = log.Lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("skill refused, still cooling down") != std::string::npos;
        });
    };
    EXPECT_EQ(refusals(), 1);
    now_ += std::chrono::seconds(15);
    UseSkill(*a_, 0);  // accepted: the next refusal is news again
    UseSkill(*a_, 0);
    EXPECT_EQ(refusals(), 2);
}

TEST_F(SkillsTest, TheHatFreezesTheNearestOtherPawn) {
    EnterTwo();
    SetRole(*a_, 3);
    a_->link.Take();
    UseSkill(*a_, 0);
    // Taken once and kept, because both the skill answer and the state change are read from it.
    const std::vector<Received> in = b_->link.Take();
    const std::vector<ptm::UseSkillResp> seen = SkillAnswers(in);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].targetentityid(), b_->entity);
    // Exactly one change to state 1, frozen, is expected for B.
    EXPECT_EQ(PawnStates(in, b_->entity), std::vector<std::uint32_t>{1});
}

// A yaw in degrees, with 0 north (+z) and 90 east (+x), and the centre of the cell where the pawn
// should land.
struct TeleportCase {
    const char* label;
    float yaw;
    float x;
    float z;
};

using Teleport = CaseTable<SkillsTest, TeleportCase>;

TEST_P(Teleport, GoesToTheFarthestFreeCellWithinThree) {
    EnterTwo();
    SetRole(*a_, 4);
    a_->link.Take();
    UseSkill(*a_, GetParam().yaw);
    const std::vector<ptm::UseSkillResp> seen = SkillAnswers(b_->link.Take());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].targetpos().x(), GetParam().x);
    EXPECT_FLOAT_EQ(seen[0].targetpos().z(), GetParam().z);
}

// The pawn starts at (2.5, 2.5). East, three free cells lead to x = 5.5. North, the third cell is
// a wall, so it lands on the second, z = 4.5. South, three cells would give z = -0.5, off the map,
// so it lands at 0.5 beyond the wall.
INSTANTIATE_TEST_SUITE_P(
    Cases, Teleport,
    testing::Values(TeleportCase{"east_open", 90, 5.5f, 2.5f},
                    TeleportCase{"north_wall_at_three", 0, 2.5f, 4.5f},
                    TeleportCase{"south_over_the_wall_not_off_the_map", 180, 2.5f, 0.5f},
                    TeleportCase{"west_past_a_standing_block", 270, 0.5f, 2.5f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SkillsTest, DartsLetTheThrowerDetonateABombOnTheirLineOnly) {
    EnterTwo();
    SetRole(*a_, 5);
    SetRole(*b_, 5);
    // This puts B, and the bomb it drops, three cells east of A in the same row.
    Walk(*b_, 5.5f, 2.5f);
    const auto onLine = Drop(*b_);
    ASSERT_TRUE(onLine);
    // Sends the request and returns the ids of what left the client's view, so an empty result
    // means that the bomb stayed. It also uses up the client's waiting frames.
    const auto detonate = [&](Client& c, std::uint64_t bomb) {
        Request<ptm::DetonateBoomReq>(c, ptm::Cmd_DetonateBoomReq,
                                      &ptm::DetonateBoomReq::set_boomentityid, bomb);
        return Left(c.link.Take());
    };
    EXPECT_TRUE(detonate(*a_, *onLine).empty()) << "no darts thrown";
    UseSkill(*a_, 0);  // north: the bomb lies east
    EXPECT_TRUE(detonate(*a_, *onLine).empty());
    now_ += std::chrono::seconds(15);
    UseSkill(*a_, 90);
    const std::vector<ptm::UseSkillResp> seen = SkillAnswers(a_->link.Take());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].targetpos().x(), 2.5f);
    EXPECT_FLOAT_EQ(seen[0].direction().y(), 90);
    // B dropped the bomb, but A's darts point along its line, so A may set it off.
    EXPECT_EQ(detonate(*a_, *onLine), std::vector<std::uint64_t>{*onLine});
}

}  // namespace
