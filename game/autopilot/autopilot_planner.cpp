/*
 * Picks one step for the pawn from a snapshot of the arena. Decide hands a pawn in danger to Flee;
 * otherwise it searches the cells it can reach without entering danger and tries its aims in
 * order, the first that fits winning. goal_ and goalIntent_ carry the aim from one call to the
 * next: Choose sets them, KeepGoal and Flee follow them while they hold, and the path is searched
 * afresh each time. The result therefore depends on the calls before, not just on the arena given.
 */
#include "game/autopilot/autopilot_planner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Steps along the lanes to the nearest other pawn, ignoring what stands between; 0 with no
// other pawn, so that every cell is as good.
std::int32_t DistanceToPawns(const ArenaView& arena, Cell cell) {
    std::int32_t best = 0;
    bool any = false;
    for (const Cell& other : arena.Pawns()) {
        const std::int32_t d = std::abs(other.X - cell.X) + std::abs(other.Y - cell.Y);
        best = any ? std::min(best, d) : d;
        any = true;
    }
    return best;
}

// Whole steps that fit into kEscapeSeconds, at least 1 and at most 6: speed 4 gives 4.8, so 4;
// speed 6 gives 7.2, so 7, cut to 6.
std::int32_t EscapeSteps(float speed) {
    const auto steps =
        static_cast<std::int32_t>(std::floor(speed * AutopilotPlanner::kEscapeSeconds));
    return std::clamp(steps, 1, 6);
}

}  // namespace

AutopilotPlanner::Decision AutopilotPlanner::Decide(const ArenaView& arena, const Pawn& pawn) {
    if (arena.Danger(pawn.cell)) {
        return Flee(arena, pawn);
    }
    if (goalIntent_ == Intent::Flee) {
        goal_.reset();
    }
    // The search does not test its start, so the pawn's own cell is reached even with a bomb on
    // it.
    const CellSearch safe(
        pawn.cell, [&](Cell cell) { return arena.Walkable(cell) && !arena.Danger(cell); },
        kSearchCells);
    // A prop still lying at the goal keeps the pawn from stopping to bomb crates on the way.
    const bool goingForProp = goal_ && goalIntent_ == Intent::Prop && StillWanted(arena, pawn);
    if (pawn.canBomb && !goingForProp && !arena.HasBomb(pawn.cell) &&
        arena.BesideCrate(pawn.cell)) {
        if (const auto escape = EscapeAfterBomb(arena, pawn)) {
            // Stored as a Flee goal, so that once the bomb puts this cell in danger, Flee can
            // follow the same way out while it stays open.
            goal_ = escape->back();
            goalIntent_ = Intent::Flee;
            return Decision{Intent::Crate, escape->front(), true, goal_};
        }
    }
    if (auto kept = KeepGoal(safe, arena, pawn)) {
        return *kept;
    }
    goal_.reset();
    std::vector<Cell> props = safe.Nearest([&](Cell cell) { return arena.HasProp(cell); });
    // Nearest gives cells of equal distance, so the front one speaks for all. The pawn's own cell
    // is left out because its path is empty, and Choose takes the first step of the path.
    if (!props.empty() && *safe.Distance(props.front()) <= kPropReach &&
        !(props.front() == pawn.cell)) {
        return Choose(Intent::Prop, props, safe);
    }
    const std::vector<Cell> frozen =
        safe.Nearest([&](Cell cell) { return arena.HasFrozenPawn(cell); });
    if (!frozen.empty() && *safe.Distance(frozen.front()) <= kHuntReach &&
        !(frozen.front() == pawn.cell)) {
        return Choose(Intent::Hunt, frozen, safe);
    }
    if (pawn.canBomb) {
        const std::vector<Cell> crates = safe.Nearest([&](Cell cell) {
            if (cell == pawn.cell || !arena.BesideCrate(cell)) {
                return false;
            }
            // The way out is judged from the crate cell, as if the pawn stood there already.
            Pawn there = pawn;
            there.cell = cell;
            return EscapeAfterBomb(arena, there).has_value();
        });
        if (!crates.empty()) {
            return Choose(Intent::Crate, crates, safe);
        }
    }
    // Among the cells in wandering range, those nearest (as the crow flies) to another pawn.
    std::vector<Cell> wander;
    std::int32_t nearest = std::numeric_limits<std::int32_t>::max();
    for (const Cell& cell : safe.Reached()) {
        const std::int32_t distance = *safe.Distance(cell);
        if (distance < kWanderNear || distance > kWanderFar) {
            continue;
        }
        // A closer cell empties the list and an equal one joins it: company 5, 4, 4 leaves the
        // last two.
        const std::int32_t company = DistanceToPawns(arena, cell);
        if (company < nearest) {
            nearest = company;
            wander.clear();
        }
        if (company == nearest) {
            wander.push_back(cell);
        }
    }
    // Boxed in by crates with no way out of its own blast: a bomb anyway, and the freeze
    // that comes with it, is the only way out.
    if (wander.empty() && pawn.canBomb && !arena.HasBomb(pawn.cell) &&
        arena.BesideCrate(pawn.cell) && arena.GroundAt(pawn.cell) == Ground::Open) {
        return Decision{Intent::Crate, std::nullopt, true, std::nullopt};
    }
    // In a pocket with no cell 3 to 8 steps away, any reached cell will do; the first is the start
    // and is skipped.
    if (wander.empty() && safe.Reached().size() > 1) {
        wander.assign(safe.Reached().begin() + 1, safe.Reached().end());
    }
    if (wander.empty()) {
        return Decision{};
    }
    return Choose(Intent::Wander, wander, safe);
}

AutopilotPlanner::Decision AutopilotPlanner::Flee(const ArenaView& arena, const Pawn& pawn) {
    // Any open cell may be crossed on the way out, but never a burning one.
    const CellSearch out(
        pawn.cell, [&](Cell cell) { return arena.Walkable(cell) && !arena.Burning(cell); },
        kSearchCells);
    // Holding to the old goal keeps the pawn from turning back and forth between equal ways out.
    if (goal_ && goalIntent_ == Intent::Flee && !arena.Danger(*goal_) && out.Reaches(*goal_) &&
        !(*goal_ == pawn.cell)) {
        return Decision{Intent::Flee, out.PathTo(*goal_).front(), false, goal_};
    }
    const std::vector<Cell> safe = out.Nearest([&](Cell cell) { return !arena.Danger(cell); });
    if (safe.empty()) {
        goal_.reset();
        return Decision{Intent::Flee, std::nullopt, false, std::nullopt};
    }
    return Choose(Intent::Flee, safe, out);
}

std::optional<AutopilotPlanner::Decision> AutopilotPlanner::KeepGoal(const CellSearch& search,
                                                                     const ArenaView& arena,
                                                                     const Pawn& pawn) {
    if (!goal_ || *goal_ == pawn.cell || !search.Reaches(*goal_) || !StillWanted(arena, pawn)) {
        return std::nullopt;
    }
    return Decision{goalIntent_, search.PathTo(*goal_).front(), false, goal_};
}

// Candidates must not be empty, and each must be reached by the search and differ from its start;
// otherwise the modulo or front() has nothing to work on.
AutopilotPlanner::Decision AutopilotPlanner::Choose(Intent intent,
                                                    const std::vector<Cell>& candidates,
                                                    const CellSearch& search) {
    const Cell goal = candidates[static_cast<std::size_t>(random_() % candidates.size())];
    goal_ = goal;
    goalIntent_ = intent;
    return Decision{intent, search.PathTo(goal).front(), false, goal};
}

// Reads goal_ without a test, so callers check it first. The answer for Flee is false because the
// Flee method tests its own goal.
bool AutopilotPlanner::StillWanted(const ArenaView& arena, const Pawn& pawn) const {
    switch (goalIntent_) {
        case Intent::Prop:
            return arena.HasProp(*goal_);
        case Intent::Hunt:
            return arena.HasFrozenPawn(*goal_);
        case Intent::Crate:
            return pawn.canBomb && arena.BesideCrate(*goal_);
        case Intent::Wander:
            return true;
        case Intent::Stay:
        case Intent::Flee:
            return false;
    }
    return false;
}

std::optional<std::vector<Cell>> AutopilotPlanner::EscapeAfterBomb(const ArenaView& arena,
                                                                   const Pawn& pawn) {
    // A pawn the grid holds inside a block (one stood up again under it) gets out first.
    if (arena.GroundAt(pawn.cell) != Ground::Open) {
        return std::nullopt;
    }
    // The bomb goes into a copy, so the arena passed in stays as it is, and the blasts of the
    // bombs already there still count.
    ArenaView after = arena;
    after.AddBomb(pawn.cell, pawn.power);
    const CellSearch out(
        pawn.cell, [&](Cell cell) { return after.Walkable(cell) && !after.Burning(cell); },
        kEscapeCells);
    const std::vector<Cell> safe = out.Nearest([&](Cell cell) { return !after.Danger(cell); });
    if (safe.empty() || *out.Distance(safe.front()) > EscapeSteps(pawn.speed)) {
        return std::nullopt;
    }
    return out.PathTo(safe.front());
}

std::string_view AutopilotPlanner::IntentName(Intent intent) {
    switch (intent) {
        case Intent::Stay:
            return "stay";
        case Intent::Flee:
            return "flee";
        case Intent::Prop:
            return "prop";
        case Intent::Crate:
            return "crate";
        case Intent::Hunt:
            return "hunt";
        case Intent::Wander:
            return "wander";
    }
    return "stay";
}
