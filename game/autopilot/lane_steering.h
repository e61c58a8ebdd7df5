#pragma once

#include <optional>

#include "game/autopilot/arena_view.h"

// Turns "walk to the centre of that cell" into a stick direction on the ground. Straight
// when the pawn's circle passes clear of every solid cell on the way; otherwise first back
// to the centre of the pawn's own cell, from where the lanes run straight.
class LaneSteering {
public:
    // Nearer than this to the centre counts as there.
    static constexpr float kArrived = 0.12f;

    struct Direction {
        float dx = 0;
        float dz = 0;
    };

    // A unit direction (x, z), or nothing once the pawn stands at the target's centre.
    static std::optional<Direction> Toward(float x, float z, Cell target, const ArenaView& arena);
    static bool AtCentre(float x, float z, Cell cell);
};
