#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/world/rules/cell_rules.h"

// What stands on a cell of the ground.
enum class Ground { Open, Wall, Crate };

// The arena as the autopilot sees it at one moment: the ground, the bombs with their blast
// crosses, the blasts still burning and the props lying about. It holds no engine types, so
// that the planner can be fed small hand-made grids.
class ArenaView {
public:
    using GroundOf = std::function<Ground(Cell)>;

    explicit ArenaView(GroundOf ground) : ground_(std::move(ground)) {}

    void AddBomb(Cell cell, std::int32_t power);
    void AddBlast(Cell cell) { burning_.insert(Key(cell)); }
    void AddProp(Cell cell) { props_.insert(Key(cell)); }
    // Another pawn in the game, frozen or not; pawns walk through each other.
    void AddPawn(Cell cell, bool frozen);

    Ground GroundAt(Cell cell) const { return ground_(cell); }
    bool HasBomb(Cell cell) const { return bombs_.count(Key(cell)) > 0; }
    bool HasProp(Cell cell) const { return props_.count(Key(cell)) > 0; }
    bool HasFrozenPawn(Cell cell) const { return frozen_.count(Key(cell)) > 0; }
    // The other pawns' cells, in the order added.
    const std::vector<Cell>& Pawns() const { return pawns_; }
    // Open ground without a bomb.
    bool Walkable(Cell cell) const { return GroundAt(cell) == Ground::Open && !HasBomb(cell); }
    // Where a pawn cannot stand: a wall, a standing crate or a bomb.
    bool Solid(Cell cell) const { return !Walkable(cell); }
    bool Burning(Cell cell) const { return burning_.count(Key(cell)) > 0; }
    // In the blast cross of a bomb, or burning now.
    bool Danger(Cell cell) const { return danger_.count(Key(cell)) > 0 || Burning(cell); }
    // Whether a crate stands on one of the four cells beside.
    bool BesideCrate(Cell cell) const;

    static std::uint64_t Key(Cell cell) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(cell.X)) << 32 |
               static_cast<std::uint32_t>(cell.Y);
    }

private:
    GroundOf ground_;
    std::unordered_map<std::uint64_t, std::int32_t> bombs_;
    std::unordered_set<std::uint64_t> danger_;
    std::unordered_set<std::uint64_t> burning_;
    std::unordered_set<std::uint64_t> props_;
    std::unordered_set<std::uint64_t> frozen_;
    std::vector<Cell> pawns_;
};

// The four steps along the lanes of the grid, in a fixed order so that searches repeat.
inline constexpr Cell kLaneSteps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

inline Cell Beside(Cell cell, Cell step) {
    return Cell{cell.X + step.X, cell.Y + step.Y};
}
