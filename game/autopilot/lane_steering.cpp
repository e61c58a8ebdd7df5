/*
 * Works out a stick direction from the pawn's position and the centre of the target cell.
 */
#include "game/autopilot/lane_steering.h"

#include <cmath>

#include "game/world/rules/pawn_path.h"

namespace {

// The length must not be zero; Toward calls this only for a centre at least kArrived away.
LaneSteering::Direction Unit(float dx, float dz) {
    const float length = std::hypot(dx, dz);
    return LaneSteering::Direction{dx / length, dz / length};
}

}  // namespace

bool LaneSteering::AtCentre(float x, float z, Cell cell) {
    return std::hypot(CellRules::CentreX(cell) - x, CellRules::CentreZ(cell) - z) < kArrived;
}

std::optional<LaneSteering::Direction> LaneSteering::Toward(float x, float z, Cell target,
                                                            const ArenaView& arena) {
    if (AtCentre(x, z, target)) {
        return std::nullopt;
    }
    const float tx = CellRules::CentreX(target);
    const float tz = CellRules::CentreZ(target);
    const auto solid = [&](Cell cell) { return arena.Solid(cell); };
    const Cell here = CellRules::CellOf(x, z);
    // At the centre of its own cell the pawn heads for the target even when the way is not clear,
    // as there is no centre left to go back to.
    if (PawnPath::Clear(x, z, tx, tz, solid) || AtCentre(x, z, here)) {
        return Unit(tx - x, tz - z);
    }
    return Unit(CellRules::CentreX(here) - x, CellRules::CentreZ(here) - z);
}
