#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "game/autopilot/arena_view.h"
#include "game/autopilot/cell_search.h"

// Chooses what the autopilot's pawn does next on the grid: run out of every blast cross it
// stands in, else take a prop near by, else bomb a crate beside it when a way out of its own
// blast is left, else touch a frozen pawn near by, else walk to a cell beside a crate, else
// wander towards the other pawns, where the game is. Out of danger it never steps into a
// blast cross. Boxed in by crates, with nowhere to wander, it bombs anyway and takes the
// freeze. Ties are broken by its own generator, so that one seed and one
// sequence of arenas give one sequence of choices.
class AutopilotPlanner {
public:
    enum class Intent { Stay, Flee, Prop, Crate, Hunt, Wander };

    struct Pawn {
        Cell cell;
        std::int32_t power = 1;
        // A bomb left to drop.
        bool canBomb = false;
        // Cells a second.
        float speed = 4.0f;
    };

    struct Decision {
        Intent intent = Intent::Stay;
        // The cell beside to walk into; none: keep to the centre of this one.
        std::optional<Cell> next;
        // Drop a bomb here before walking on.
        bool dropBomb = false;
        std::optional<Cell> goal;
    };

    // How many cells one search may visit.
    static constexpr std::size_t kSearchCells = 1024;
    // A way out of an own bomb's blast is looked for among this many cells.
    static constexpr std::size_t kEscapeCells = 96;
    // The share of the fuse a way out may take at the pawn's speed, with room for the lag
    // between the pawn and the server's view of it.
    static constexpr float kEscapeSeconds = 1.2f;
    static constexpr std::int32_t kPropReach = 10;
    static constexpr std::int32_t kHuntReach = 12;
    static constexpr std::int32_t kWanderNear = 3;
    static constexpr std::int32_t kWanderFar = 8;

    explicit AutopilotPlanner(std::uint64_t seed) : random_(seed) {}

    Decision Decide(const ArenaView& arena, const Pawn& pawn);

    // The way out of the blast of a bomb dropped on the pawn's cell, short enough to walk
    // before it goes off; none when there is no such way.
    static std::optional<std::vector<Cell>> EscapeAfterBomb(const ArenaView& arena,
                                                            const Pawn& pawn);
    static std::string_view IntentName(Intent intent);

private:
    Decision Flee(const ArenaView& arena, const Pawn& pawn);
    std::optional<Decision> KeepGoal(const CellSearch& search, const ArenaView& arena,
                                     const Pawn& pawn);
    // Walks towards one of the candidates, chosen at random, and keeps it as the goal.
    Decision Choose(Intent intent, const std::vector<Cell>& candidates, const CellSearch& search);
    bool StillWanted(const ArenaView& arena, const Pawn& pawn) const;

    std::mt19937_64 random_;
    std::optional<Cell> goal_;
    Intent goalIntent_ = Intent::Stay;
};
