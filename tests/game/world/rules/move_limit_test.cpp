/*
 * Tests a movement budget that grows with time and is spent by distance. Refill adds what the
 * elapsed seconds allow at the given speed, up to a burst limit. TrySpend either accepts a move
 * and pays for it, or refuses it and leaves the budget alone. AllowsVelocity is a separate check
 * of a velocity's length that needs no budget. The flood cases tie this together by bounding the
 * total distance that many tiny moves can add up to.
 */
#include "game/world/rules/move_limit.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "tests/support/case_table.h"

namespace {

constexpr float kSpeed = 4.0f;
// Fifteen updates a second; at kSpeed one step covers about 0.267 units.
constexpr float kStep = 1.0f / 15.0f;

TEST(MoveLimit, SteadyMovementAtFullSpeedPassesForever) {
    MoveLimit limit(kSpeed);
    // A minute of steps, so that a small shortfall in each refill would add up and show.
    for (int i = 0; i < 15 * 60; ++i) {
        limit.Refill(kStep, kSpeed);
        ASSERT_TRUE(limit.TrySpend(kSpeed * kStep)) << "step " << i;
    }
}

TEST(MoveLimit, SustainedOverSpeedIsRefusedOnceTheBurstIsSpent) {
    MoveLimit limit(kSpeed);
    int refused = 0;
    for (int i = 0; i < 60; ++i) {
        limit.Refill(kStep, kSpeed);
        // Each step asks for twice what the speed allows, so the budget shrinks until moves are
        // refused.
        refused += limit.TrySpend(2 * kSpeed * kStep) ? 0 : 1;
    }
    EXPECT_GT(refused, 0);
}

TEST(MoveLimit, UpdatesBunchedByJitterPass) {
    MoveLimit limit(kSpeed);
    // Four updates' worth of time passes, then the four arrive together.
    limit.Refill(4 * kStep, kSpeed);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(limit.TrySpend(kSpeed * kStep));
        // The four moves arrive at the same moment, so no time passes between them and the refill
        // must add nothing.
        limit.Refill(0, kSpeed);
    }
}

TEST(MoveLimit, ATeleportIsRefusedAndLeavesTheBudget) {
    MoveLimit limit(kSpeed);
    const float before = limit.Budget();
    EXPECT_FALSE(limit.TrySpend(20.0f));
    // Comparisons with NaN are false, so a plain "greater than the budget" test would let it
    // through. A negative distance would add to the budget if it were paid.
    EXPECT_FALSE(limit.TrySpend(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(limit.TrySpend(-1.0f));
    EXPECT_FLOAT_EQ(limit.Budget(), before);
}

TEST(MoveLimit, VelocityUpToTheSpeedWithToleranceIsAllowed) {
    EXPECT_TRUE(MoveLimit::AllowsVelocity(0, 0, kSpeed));
    // The two parts are 2.4 and 3.2, whose length is exactly 4, so the limit applies to the length
    // and not to the sum of the parts.
    EXPECT_TRUE(MoveLimit::AllowsVelocity(kSpeed * 0.6f, kSpeed * 0.8f, kSpeed));
    EXPECT_TRUE(MoveLimit::AllowsVelocity(-kSpeed * 1.2f, 0, kSpeed));
    EXPECT_FALSE(MoveLimit::AllowsVelocity(kSpeed * 1.3f, 0, kSpeed));
    EXPECT_FALSE(MoveLimit::AllowsVelocity(0, std::numeric_limits<float>::quiet_NaN(), kSpeed));
}

TEST(MoveLimit, IdleTimeSavesNoMoreThanTheBurst) {
    MoveLimit limit(kSpeed);
    // An hour of standing still fills the budget only to its cap: two seconds' worth of movement
    // is refused, while the burst's own length still fits.
    limit.Refill(3600, kSpeed);
    EXPECT_FALSE(limit.TrySpend(kSpeed * 2 * MoveLimit::kSpeedTolerance));
    EXPECT_TRUE(limit.TrySpend(kSpeed * MoveLimit::kMaxBurstSeconds));
}

// Many short moves: each one fits the per-message rounding allowance, their sum does not.
struct FloodCase {
    const char* label;
    int moves;
    float step;
    float seconds;  // over which the moves are spread evenly
};

class MoveFlood : public testing::TestWithParam<FloodCase> {};

// In the first case 1000 moves of 0.049 ask for 49 units within 1.06 seconds at a speed of 4.
// Refused moves do not end the loop, so later ones may still use what is refilled.
TEST_P(MoveFlood, CarriesNoFartherThanTheSpeedAllowsOverTheElapsedTime) {
    const FloodCase& c = GetParam();
    MoveLimit limit(kSpeed);
    float travelled = 0;
    for (int i = 0; i < c.moves; ++i) {
        limit.Refill(c.seconds / static_cast<float>(c.moves), kSpeed);
        if (limit.TrySpend(c.step)) {
            travelled += c.step;
        }
    }
    // The most that may be covered is a full burst at the start plus the elapsed time, both at the
    // tolerated speed, and the slack once in total, not once per move.
    const float legal =
        kSpeed * MoveLimit::kSpeedTolerance * (MoveLimit::kMaxBurstSeconds + c.seconds) +
        MoveLimit::kSlack;
    // The extra thousandth absorbs float error from summing thousands of steps.
    EXPECT_LE(travelled, legal + 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveFlood,
    testing::Values(FloodCase{"thousand_steps_just_under_the_slack", 1000, 0.049f, 1.06f},
                    FloodCase{"all_at_one_instant", 1000, 0.049f, 0},
                    FloodCase{"slack_sized_steps_for_a_minute", 60000, 0.05f, 60}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MoveLimit, StandingStillAlwaysPasses) {
    MoveLimit limit(kSpeed);
    // Spends the budget to its end first, so the zero moves below pass without anything left to
    // pay with.
    ASSERT_TRUE(limit.TrySpend(limit.Budget()));
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(limit.TrySpend(0));
    }
}

}  // namespace
