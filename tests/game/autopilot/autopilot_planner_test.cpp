#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/autopilot/autopilot_planner.h"

namespace {

// A grid drawn in rows: '#' wall, '+' crate, anything else open ground: 'p' a prop, 'f' a
// frozen pawn, 'o' another pawn, '*' a burning cell, a digit a bomb of that power. Row r is y = r
// and column c is x = c; outside the drawing is wall.
struct Drawing {
    std::vector<std::string> rows;

    Ground At(Cell cell) const {
        if (cell.Y < 0 || cell.Y >= static_cast<int>(rows.size()) || cell.X < 0 ||
            cell.X >= static_cast<int>(rows[cell.Y].size())) {
            return Ground::Wall;
        }
        switch (rows[cell.Y][cell.X]) {
            case '#':
                return Ground::Wall;
            case '+':
                return Ground::Crate;
            default:
                return Ground::Open;
        }
    }
    // The one cell marked with `mark`.
    Cell Find(char mark) const {
        for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
            const auto x = rows[y].find(mark);
            if (x != std::string::npos) {
                return Cell{static_cast<int>(x), y};
            }
        }
        ADD_FAILURE() << "no " << mark << " in the drawing";
        return Cell{};
    }
    ArenaView View() const {
        ArenaView view([copy = *this](Cell cell) { return copy.At(cell); });
        for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
            for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
                if (rows[y][x] == 'p') {
                    view.AddProp(Cell{x, y});
                } else if (rows[y][x] == 'f' || rows[y][x] == 'o') {
                    view.AddPawn(Cell{x, y}, rows[y][x] == 'f');
                } else if (rows[y][x] == '*') {
                    view.AddBlast(Cell{x, y});
                } else if (rows[y][x] >= '1' && rows[y][x] <= '9') {
                    view.AddBomb(Cell{x, y}, rows[y][x] - '0');
                }
            }
        }
        return view;
    }
};

std::string Name(Cell cell) {
    return "(" + std::to_string(cell.X) + ", " + std::to_string(cell.Y) + ")";
}

AutopilotPlanner::Pawn PawnAt(Cell cell, bool canBomb = false, std::int32_t power = 1) {
    AutopilotPlanner::Pawn pawn;
    pawn.cell = cell;
    pawn.canBomb = canBomb;
    pawn.power = power;
    return pawn;
}

bool Adjacent(Cell a, Cell b) {
    return std::abs(a.X - b.X) + std::abs(a.Y - b.Y) == 1;
}

// Follows the planner's steps for a while on an arena that does not change; every step must
// go to the cell beside.
std::vector<AutopilotPlanner::Decision> Follow(AutopilotPlanner& planner, const ArenaView& arena,
                                               AutopilotPlanner::Pawn& pawn, int steps) {
    std::vector<AutopilotPlanner::Decision> decisions;
    for (int i = 0; i < steps; ++i) {
        decisions.push_back(planner.Decide(arena, pawn));
        const auto& decision = decisions.back();
        if (!decision.next) {
            break;
        }
        EXPECT_TRUE(Adjacent(pawn.cell, *decision.next))
            << Name(pawn.cell) << " to " << Name(*decision.next);
        EXPECT_TRUE(arena.Walkable(*decision.next)) << Name(*decision.next);
        pawn.cell = *decision.next;
    }
    return decisions;
}

TEST(ArenaViewTest, ABlastCrossRunsPowerCellsAndEndsAtTheFirstBlock) {
    const Drawing drawing{{
        "#########",
        "#...+...#",
        "#..#2...#",
        "#.......#",
        "#...#...#",
    }};
    const ArenaView arena = drawing.View();
    const struct {
        Cell cell;
        bool danger;
    } cases[] = {
        {{4, 2}, true},                                     // the bomb's own cell
        {{5, 2}, true},  {{6, 2}, true},  {{7, 2}, false},  // power 2 along +x
        {{3, 2}, false},                                    // a wall ends the arm at once
        {{4, 1}, false},                   // a crate ends the arm and is not part of the blast
        {{4, 3}, true},  {{4, 4}, false},  // the wall two cells down
        {{5, 3}, false},                   // off the cross
    };
    for (const auto& c : cases) {
        EXPECT_EQ(arena.Danger(c.cell), c.danger) << Name(c.cell);
    }
    EXPECT_FALSE(arena.Walkable(Cell{4, 2}));
    EXPECT_TRUE(arena.BesideCrate(Cell{5, 1}));
    EXPECT_FALSE(arena.BesideCrate(Cell{6, 3}));
}

// From anywhere in a cross the planner walks out of it, along open cells, to a cell no blast
// reaches, and never through a burning one.
TEST(AutopilotPlannerTest, DodgesOutOfACross) {
    // A pawn out of every drawn cross gets a bomb of this power on its own cell.
    const struct {
        const char* what;
        Drawing drawing;
        std::int32_t power = 2;
    } cases[] = {
        {"on the bomb",
         {{"#######",  //
           "#.....#",  //
           "#.#S#.#",  //
           "#.....#",  //
           "#######"}}},
        {"in a corridor, away from the bomb",
         {{"#########",  //
           "#3..S...#",  //
           "###.#####",  //
           "#.......#",  //
           "#########"}}},
        // Both ends are two steps away; the one through the burning cell is never taken.
        {"one way out burns",
         {{"#######",  //
           "#.*S..#",  //
           "#######"}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ArenaView arena = c.drawing.View();
        const Cell start = c.drawing.Find('S');
        if (!arena.Danger(start)) {
            arena.AddBomb(start, c.power);
        }
        ASSERT_TRUE(arena.Danger(start));
        for (std::uint64_t seed = 0; seed < 8; ++seed) {
            AutopilotPlanner planner(seed);
            AutopilotPlanner::Pawn pawn = PawnAt(start);
            const auto first = planner.Decide(arena, pawn);
            EXPECT_EQ(first.intent, AutopilotPlanner::Intent::Flee);
            ASSERT_TRUE(first.goal);
            EXPECT_FALSE(arena.Danger(*first.goal)) << Name(*first.goal);
            for (int i = 0; i < 12 && arena.Danger(pawn.cell); ++i) {
                const auto decision = planner.Decide(arena, pawn);
                ASSERT_TRUE(decision.next) << Name(pawn.cell);
                EXPECT_FALSE(arena.Burning(*decision.next)) << Name(*decision.next);
                EXPECT_TRUE(arena.Walkable(*decision.next)) << Name(*decision.next);
                EXPECT_TRUE(Adjacent(pawn.cell, *decision.next));
                pawn.cell = *decision.next;
            }
            EXPECT_FALSE(arena.Danger(pawn.cell))
                << "seed " << seed << " ends at " << Name(pawn.cell);
        }
    }
}

TEST(AutopilotPlannerTest, WithNoWayOutItStaysPut) {
    const Drawing drawing{{"#####", "#+1+#", "#####"}};
    AutopilotPlanner planner(1);
    const auto decision = planner.Decide(drawing.View(), PawnAt(Cell{2, 1}, true));
    EXPECT_EQ(decision.intent, AutopilotPlanner::Intent::Flee);
    EXPECT_FALSE(decision.next);
    EXPECT_FALSE(decision.dropBomb);
}

// Out of danger, whatever it goes for, no step lands in a blast cross: the crate, the prop
// or the open cells behind a lane are left alone while the lane is live.
TEST(AutopilotPlannerTest, NeverStepsIntoABlastLaneOfALiveBomb) {
    const struct {
        const char* what;
        Drawing drawing;
        bool canBomb;
    } cases[] = {
        {"a prop behind a live lane",
         {{"#########",  //
           "#S..#..p#",  //
           "#.#.#.#.#",  //
           "#...3...#",  //
           "#########"}},
         false},
        {"the only crate beyond a lane",
         {{"#########",  //
           "#S.....3#",  //
           "#######.#",  //
           "#..+....#",  //
           "#########"}},
         true},
        {"a frozen pawn behind a live lane",
         {{"#########",  //
           "#S..#..f#",  //
           "#.#.#.#.#",  //
           "#...3...#",  //
           "#########"}},
         false},
        {"wandering in a room crossed by two bombs",
         {{"#########",  //
           "#S......#",  //
           "#...1...#",  //
           "#......2#",  //
           "#.......#",  //
           "#########"}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ArenaView arena = c.drawing.View();
        const Cell start = c.drawing.Find('S');
        ASSERT_FALSE(arena.Danger(start));
        for (std::uint64_t seed = 0; seed < 8; ++seed) {
            AutopilotPlanner planner(seed);
            AutopilotPlanner::Pawn pawn = PawnAt(start, c.canBomb);
            for (const auto& decision : Follow(planner, arena, pawn, 40)) {
                if (decision.next) {
                    EXPECT_FALSE(arena.Danger(*decision.next))
                        << "seed " << seed << " stepped into " << Name(*decision.next);
                }
                EXPECT_FALSE(decision.dropBomb &&
                             decision.intent != AutopilotPlanner::Intent::Crate);
            }
        }
    }
}

// It walks to a cell beside a crate it can reach (not the walled-in one), drops a bomb there
// and its first step after is on the way out of that bomb's blast.
TEST(AutopilotPlannerTest, PicksAReachableCrateBombsItAndRunsFromTheBlast) {
    const Drawing drawing{{
        "###########",
        "#S.......##",
        "#.#.#.#.###",
        "#.......#+#",
        "#.#.#.#.###",
        "#......+..#",
        "###########",
    }};
    const ArenaView arena = drawing.View();
    AutopilotPlanner planner(3);
    AutopilotPlanner::Pawn pawn = PawnAt(drawing.Find('S'), true);
    std::optional<AutopilotPlanner::Decision> bomb;
    for (int i = 0; i < 30 && !bomb; ++i) {
        const auto decision = planner.Decide(arena, pawn);
        ASSERT_TRUE(decision.next) << Name(pawn.cell);
        if (decision.dropBomb) {
            bomb = decision;
            break;
        }
        EXPECT_EQ(decision.intent, AutopilotPlanner::Intent::Crate);
        ASSERT_TRUE(decision.goal);
        EXPECT_TRUE(arena.BesideCrate(*decision.goal)) << Name(*decision.goal);
        pawn.cell = *decision.next;
    }
    ASSERT_TRUE(bomb) << "no bomb dropped";
    // Beside the reachable crate at (7, 5), never beside the walled-in one at (9, 3).
    EXPECT_TRUE(Adjacent(pawn.cell, Cell{7, 5})) << Name(pawn.cell);
    ArenaView after = arena;
    after.AddBomb(pawn.cell, pawn.power);
    ASSERT_TRUE(bomb->goal);
    EXPECT_FALSE(after.Danger(*bomb->goal)) << Name(*bomb->goal);
    EXPECT_TRUE(after.Walkable(*bomb->next));
    // Once the bomb is there, the planner keeps running to that goal.
    const auto flee = planner.Decide(after, pawn);
    EXPECT_EQ(flee.intent, AutopilotPlanner::Intent::Flee);
    EXPECT_EQ(flee.next, bomb->next);
}

TEST(AutopilotPlannerTest, BombsOnlyWithABombLeftAndAWayOutInTime) {
    const Drawing corridor{{
        "###########",
        "#S.......+#",
        "###########",
    }};
    const struct {
        const char* what;
        bool canBomb;
        std::int32_t power;
        bool drops;
    } cases[] = {
        {"way out at once", true, 1, true},
        {"no bomb left", false, 1, false},
        // The way out is back along the corridor, one cell past the blast: four steps are
        // in time at speed 4, six are not, and a blast along it all leaves none.
        {"four steps out", true, 3, true},
        {"six steps out", true, 5, false},
        {"the blast runs the whole corridor", true, 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AutopilotPlanner planner(5);
        const auto decision =
            planner.Decide(corridor.View(), PawnAt(Cell{8, 1}, c.canBomb, c.power));
        EXPECT_EQ(decision.dropBomb, c.drops);
    }
}

// A block can stand up again under a pawn: the grid then holds it inside a crate. It drops
// no bomb there (its blast would not even cover the cell) and walks out.
TEST(AutopilotPlannerTest, APawnInsideACrateWalksOutWithoutBombing) {
    const Drawing drawing{{
        "#######",
        "#.++..#",
        "#.#.#.#",
        "#.....#",
        "#######",
    }};
    for (std::uint64_t seed = 0; seed < 8; ++seed) {
        AutopilotPlanner planner(seed);
        const auto decision = planner.Decide(drawing.View(), PawnAt(Cell{3, 1}, true));
        EXPECT_FALSE(decision.dropBomb) << "seed " << seed;
        ASSERT_TRUE(decision.next) << "seed " << seed;
        EXPECT_TRUE(Adjacent(Cell{3, 1}, *decision.next));
    }
}

// Crates stand up again around a pawn: in a pocket of three cells that its blast fills,
// it bombs anyway rather than pace the pocket for ever; with room to wander it never does.
TEST(AutopilotPlannerTest, BoxedInByCratesItBombsItsWayOut) {
    const struct {
        const char* what;
        Drawing drawing;
        bool drops;
    } cases[] = {
        {"a pocket of three",
         {{"#####",  //
           "#.S.#",  //
           "##+##"}},
         true},
        {"a corridor with room",
         {{"#########",  //
           "#...S...#",  //
           "####+####"}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AutopilotPlanner planner(4);
        const auto decision =
            planner.Decide(c.drawing.View(), PawnAt(c.drawing.Find('S'), true, 6));
        EXPECT_EQ(decision.dropBomb, c.drops);
    }
}

TEST(AutopilotPlannerTest, GoesForANearProp) {
    const Drawing drawing{{
        "#########",
        "#S.....+#",
        "#.#.#.#.#",
        "#......p#",
        "#########",
    }};
    const ArenaView arena = drawing.View();
    AutopilotPlanner planner(11);
    AutopilotPlanner::Pawn pawn = PawnAt(drawing.Find('S'), false);
    const auto decisions = Follow(planner, arena, pawn, 12);
    ASSERT_FALSE(decisions.empty());
    EXPECT_EQ(decisions.front().intent, AutopilotPlanner::Intent::Prop);
    EXPECT_EQ(decisions.front().goal, drawing.Find('p'));
    EXPECT_TRUE(std::any_of(decisions.begin(), decisions.end(),
                            [&](const auto& d) { return d.next == drawing.Find('p'); }));
}

// A frozen pawn near by is touched (the kill); with nothing else to do, it wanders towards
// the other pawns rather than away.
TEST(AutopilotPlannerTest, TouchesAFrozenPawnAndWandersTowardsCompany) {
    const Drawing hunt{{
        "#########",
        "#S......#",
        "#.#.#.#.#",
        "#.....f.#",
        "#########",
    }};
    AutopilotPlanner hunter(2);
    AutopilotPlanner::Pawn pawn = PawnAt(hunt.Find('S'));
    const auto decisions = Follow(hunter, hunt.View(), pawn, 10);
    ASSERT_FALSE(decisions.empty());
    EXPECT_EQ(decisions.front().intent, AutopilotPlanner::Intent::Hunt);
    EXPECT_TRUE(std::any_of(decisions.begin(), decisions.end(),
                            [&](const auto& d) { return d.next == hunt.Find('f'); }));

    const Drawing room{{
        "###############",
        "#.............#",
        "#......S......#",
        "#............o#",
        "###############",
    }};
    for (std::uint64_t seed = 0; seed < 8; ++seed) {
        AutopilotPlanner planner(seed);
        const auto decision = planner.Decide(room.View(), PawnAt(room.Find('S')));
        EXPECT_EQ(decision.intent, AutopilotPlanner::Intent::Wander);
        ASSERT_TRUE(decision.goal);
        EXPECT_GT(decision.goal->X, room.Find('S').X) << "seed " << seed;
    }
}

// One seed and one sequence of arenas give one sequence of choices; another seed chooses
// differently somewhere in an open room full of ties.
TEST(AutopilotPlannerTest, TheSameSeedMakesTheSameChoices) {
    const Drawing room{{
        "###########",
        "#.........#",
        "#.........#",
        "#....S....#",
        "#.........#",
        "#.........#",
        "###########",
    }};
    const ArenaView arena = room.View();
    const auto run = [&](std::uint64_t seed) {
        AutopilotPlanner planner(seed);
        AutopilotPlanner::Pawn pawn = PawnAt(room.Find('S'));
        std::vector<std::pair<int, int>> cells;
        for (const auto& decision : Follow(planner, arena, pawn, 60)) {
            cells.emplace_back(decision.goal ? decision.goal->X : -1,
                               decision.goal ? decision.goal->Y : -1);
        }
        return cells;
    };
    EXPECT_EQ(run(42), run(42));
    EXPECT_NE(run(42), run(43));
}

}  // namespace
