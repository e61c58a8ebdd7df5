/*
 * Checks which cells a bomb's blast covers and in what order, with a drawn grid standing for the
 * map. Walk asks a predicate about the cells it reaches: one that lets the blast pass is listed in
 * cells, one that stops it is listed in stoppedAt and ends that arm. The expected order is the
 * bomb's own cell, then the arms towards minus x, plus x, plus row and minus row. Asking about a
 * destructible block also marks it, so the order and number of questions affect the result.
 */
#include "game/world/rules/blast_walk.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/case_table.h"

namespace {

// A small grid drawn as rows of text, row 0 first: '#' indestructible, 'x' destructible,
// anything else open. Cells off the drawing stop an arm, as the map's outer wall does.
// Destructible blocks behave as in the client's grid: the first arm that meets one stops
// there and marks it, later arms pass it.
class Grid {
public:
    explicit Grid(std::vector<std::string> rows) : rows_(std::move(rows)) {}

    // The returned function refers to this Grid, which must outlive it. Its marks are kept in the
    // Grid, so they carry over from one walk to the next.
    BlastWalk::Stops Stops() {
        return [this](Cell cell) {
            // The row is checked before it is used to fetch that row's length, and negative values
            // are caught before the casts below would turn them into huge indices.
            if (cell.Y < 0 || cell.Y >= static_cast<int>(rows_.size()) || cell.X < 0 ||
                cell.X >= static_cast<int>(rows_[static_cast<std::size_t>(cell.Y)].size())) {
                return true;
            }
            const char c =
                rows_[static_cast<std::size_t>(cell.Y)][static_cast<std::size_t>(cell.X)];
            if (c == '#') {
                return true;
            }
            if (c == 'x') {
                // insert reports true just the first time a cell is added, so the first arm to ask
                // is stopped and later ones pass.
                return destroyed_.insert({cell.X, cell.Y}).second;
            }
            return false;
        };
    }

private:
    std::vector<std::string> rows_;
    std::set<std::pair<int, int>> destroyed_;
};

// Rows are indexed by Y and characters by X. The 'B' in a drawing only helps the reader: Grid
// treats it as open, and origin places the bomb. Both cell lists are compared in order.
struct WalkCase {
    const char* label;
    std::vector<std::string> rows;
    Cell origin;
    int power;
    std::vector<Cell> cells;
    std::vector<Cell> stoppedAt;
};

class BlastWalkTable : public testing::TestWithParam<WalkCase> {};

TEST_P(BlastWalkTable, WalksTheArmsInDisplayOrder) {
    const WalkCase& c = GetParam();
    Grid grid(c.rows);
    const BlastWalk::Result result = BlastWalk::Walk(c.origin, c.power, grid.Stops());
    EXPECT_EQ(result.cells, c.cells);
    EXPECT_EQ(result.stoppedAt, c.stoppedAt);
}

// Seven rows of seven open cells: from (3, 3) an arm of three cells just stays on the drawing.
const std::vector<std::string> kOpen(7, ".......");

// The own cell is asked about once, as the start of the minus x arm. If it is blocked it ends that
// arm alone, and the other three begin at their neighbours, as in the case with power 1 at (1, 1).
// Power 0 leaves just the own cell, and a negative power not even that.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlastWalkTable,
    testing::Values(
        WalkCase{"open_power_two",
                 kOpen,
                 {3, 3},
                 2,
                 {{3, 3}, {2, 3}, {1, 3}, {4, 3}, {5, 3}, {3, 4}, {3, 5}, {3, 2}, {3, 1}},
                 {}},
        WalkCase{"indestructible_ends_the_plus_x_arm_at_once",
                 {".......", ".......", ".......", "...B#..", ".......", ".......", "......."},
                 {3, 3},
                 3,
                 {{3, 3}, {2, 3}, {1, 3}, {0, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 2}, {3, 1}, {3, 0}},
                 {{4, 3}}},
        WalkCase{"first_destructible_stops_the_arm",
                 {".......", ".......", ".......", "...B...", ".......", "...xx..", "......."},
                 {3, 3},
                 3,
                 {{3, 3},
                  {2, 3},
                  {1, 3},
                  {0, 3},
                  {4, 3},
                  {5, 3},
                  {6, 3},
                  {3, 4},
                  {3, 2},
                  {3, 1},
                  {3, 0}},
                 {{3, 5}}},
        WalkCase{"only_the_nearest_of_two_destructibles",
                 {"...B.xx"},
                 {3, 0},
                 4,
                 {{3, 0}, {2, 0}, {1, 0}, {0, 0}, {4, 0}},
                 {{-1, 0}, {5, 0}, {3, 1}, {3, -1}}},
        WalkCase{"bomb_on_the_border_corner",
                 {"B..", "...", "..."},
                 {0, 0},
                 2,
                 {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}},
                 {{-1, 0}, {0, -1}}},
        WalkCase{"blocked_own_cell_belongs_to_the_minus_x_arm",
                 {"...", ".#.", "..."},
                 {1, 1},
                 1,
                 {{2, 1}, {1, 2}, {1, 0}},
                 {{1, 1}}},
        WalkCase{"power_zero_is_the_bombs_cell", kOpen, {3, 3}, 0, {{3, 3}}, {}},
        WalkCase{"negative_power_is_empty", kOpen, {3, 3}, -1, {}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(BlastWalk, ASecondBlastPassesTheBlockTheFirstDestroyed) {
    Grid grid({".......", ".......", ".......", "...B...", ".......", "...x...", "......."});
    // Both walks share one predicate and so one set of marks; a fresh Grid would stop the second
    // blast again.
    const BlastWalk::Stops stops = grid.Stops();
    const BlastWalk::Result first = BlastWalk::Walk({3, 3}, 3, stops);
    EXPECT_EQ(first.stoppedAt, (std::vector<Cell>{Cell{3, 5}}));
    const BlastWalk::Result second = BlastWalk::Walk({3, 3}, 3, stops);
    EXPECT_TRUE(second.stoppedAt.empty());
    // With the block at (3, 5) marked, all four arms run their full length: 1 + 4 * 3 = 13 cells.
    EXPECT_EQ(second.cells.size(), 13u);
}

}  // namespace
