/*
 * Tests PawnPath::Clear, which tells whether a pawn can go in a straight line past blocks that a
 * callback reports cell by cell. The table runs each path against a single block and compares the
 * answer, from plain hits to pawns that already overlap it. A separate test counts how often the
 * callback is asked.
 */
#include "game/world/rules/pawn_path.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "tests/support/case_table.h"

namespace {

// One block standing on cell (5, 5), the square [5, 6) x [5, 6).
bool BlockAtFiveFive(Cell cell) {
    return cell == Cell{5, 5};
}

struct PathCase {
    const char* label;
    float x0;
    float z0;
    float x1;
    float z1;
    bool clear;
};

class PawnPathAcross : public testing::TestWithParam<PathCase> {};

TEST_P(PawnPathAcross, RefusesWhatTouchesTheBlockWithThePawnsRadius) {
    const PathCase& c = GetParam();
    EXPECT_EQ(PawnPath::Clear(c.x0, c.z0, c.x1, c.z1, BlockAtFiveFive), c.clear);
}

// The block's near faces lie at 5.0, so 5.0f - kR is the centre of a pawn just touching one, and
// that still counts as clear.
constexpr float kR = PawnPath::kPawnRadius;

INSTANTIATE_TEST_SUITE_P(
    Cases, PawnPathAcross,
    testing::Values(PathCase{"straight_through", 4.5f, 5.5f, 6.5f, 5.5f, false},
                    PathCase{"into_it", 4.5f, 5.5f, 5.5f, 5.5f, false},
                    PathCase{"grazing_within_the_radius", 4.5f, 4.9f, 6.5f, 4.9f, false},
                    PathCase{"cutting_a_corner", 4.5f, 5.2f, 5.2f, 4.5f, false},
                    PathCase{"rounding_the_corner_clear_of_it", 4.4f, 5.1f, 5.1f, 4.4f, true},
                    PathCase{"passing_beside_it", 4.5f, 5.0f - kR - 0.01f, 6.5f, 5.0f - kR - 0.01f,
                             true},
                    PathCase{"up_to_its_face", 3.5f, 5.5f, 5.0f - kR, 5.5f, true},
                    PathCase{"away_from_it", 4.5f, 5.5f, 3.5f, 5.5f, true},
                    PathCase{"standing_beside_it", 4.5f, 5.5f, 4.5f, 5.5f, true},
                    // A block stood up again under the pawn's edge: it may leave or slide along,
                    // not push in.
                    PathCase{"overlapping_and_leaving", 4.9f, 5.5f, 4.5f, 5.5f, true},
                    PathCase{"overlapping_and_sliding_along", 4.9f, 5.2f, 4.9f, 5.8f, true},
                    PathCase{"overlapping_and_pushing_in", 4.9f, 5.5f, 5.2f, 5.5f, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PawnPath, AskesOnlyTheCellsTheSweptPawnCanTouch) {
    int asked = 0;
    // No cell counts as blocked, so the search can't end at a first hit.
    const auto count = [&](Cell) {
        ++asked;
        return false;
    };
    EXPECT_TRUE(PawnPath::Clear(2.5f, 2.5f, 3.5f, 2.5f, count));
    // Rows 2 only, columns 2 and 3, each widened by the radius to nothing more.
    EXPECT_EQ(asked, 2);
}

}  // namespace
