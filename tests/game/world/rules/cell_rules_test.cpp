/*
 * Checks how world positions map to grid cells: x gives the column and z the row, both rounded
 * down. A cell therefore includes its lower edge but not its upper one. The last test goes the
 * other way and confirms that a cell's centre maps back to the same cell.
 */
#include "game/world/rules/cell_rules.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/case_table.h"

namespace {

struct CellCase {
    const char* label;
    float x;
    float z;
    Cell cell;
};

class CellOfPosition : public testing::TestWithParam<CellCase> {};

TEST_P(CellOfPosition, CoversHalfOpenUnitSquares) {
    const CellCase& c = GetParam();
    EXPECT_EQ(CellRules::CellOf(c.x, c.z), c.cell) << c.x << "," << c.z;
}

// Truncation would put -0.5 into column 0 together with 0.5, making that column two units wide.
// Rounding down keeps cells one unit wide on both sides of zero.
INSTANTIATE_TEST_SUITE_P(Cases, CellOfPosition,
                         testing::Values(CellCase{"whole", 3.0f, 2.0f, {3, 2}},
                                         CellCase{"just_below_the_next", 3.999f, 2.5f, {3, 2}},
                                         CellCase{"next_edge", 4.0f, 0.0f, {4, 0}},
                                         CellCase{"origin", 0.0f, 0.999f, {0, 0}},
                                         CellCase{"negative", -0.5f, -2.7f, {-1, -3}},
                                         // A bomb at x = -0.4 lies off the arena, whose
                                         // cells all have x, z >= 0, where floor and
                                         // truncation agree.
                                         CellCase{"bomb_left_of_column_0", -0.4f, 0.5f, {-1, 0}},
                                         // Truncation would give row -2; the shared rule floors.
                                         CellCase{"block_off_the_arena", 3.9f, -2.7f, {3, -3}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(CellRules, CentreLiesInsideItsCell) {
    // Column and row differ so that swapped axes would fail.
    const Cell cell{7, 11};
    EXPECT_FLOAT_EQ(CellRules::CentreX(cell), 7.5f);
    EXPECT_FLOAT_EQ(CellRules::CentreZ(cell), 11.5f);
    EXPECT_EQ(CellRules::CellOf(CellRules::CentreX(cell), CellRules::CentreZ(cell)), cell);
}

}  // namespace
