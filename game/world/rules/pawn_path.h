#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/world/rules/cell_rules.h"

// Whether a pawn, a circle of kPawnRadius on the ground, may slide straight from one
// position to another past the blocks on the grid. A blocked cell is the whole unit square.
// A pawn that already overlaps a block (one stood up again beside it) may move away from
// it or along it, never deeper into it.
namespace PawnPath {

inline constexpr float kPawnRadius = 0.3f;

// Distance from a point to the square of a cell; 0 inside it.
inline float DistanceToCell(float x, float z, Cell cell) {
    const auto x0 = static_cast<float>(cell.X);
    const auto z0 = static_cast<float>(cell.Y);
    const float dx = std::max({x0 - x, 0.0f, x - (x0 + 1)});
    const float dz = std::max({z0 - z, 0.0f, z - (z0 + 1)});
    return std::hypot(dx, dz);
}

// The least distance between the segment and the cell. The distance to a square is convex
// along a straight line, so a ternary search finds its minimum.
inline float ClosestApproach(float x0, float z0, float x1, float z1, Cell cell) {
    float lo = 0;
    float hi = 1;
    const auto at = [&](float t) {
        return DistanceToCell(x0 + (x1 - x0) * t, z0 + (z1 - z0) * t, cell);
    };
    for (int i = 0; i < 48; ++i) {
        const float a = lo + (hi - lo) / 3;
        const float b = hi - (hi - lo) / 3;
        if (at(a) <= at(b)) {
            hi = b;
        } else {
            lo = a;
        }
    }
    return std::min({at(lo), at(0), at(1)});
}

// Blocked(Cell) says whether a block stands on a cell; every cell the swept circle can touch
// is asked.
template <typename Blocked>
bool Clear(float x0, float z0, float x1, float z1, Blocked&& blocked) {
    constexpr float kTolerance = 1e-4f;
    const auto first = [](float a, float b) {
        return static_cast<std::int32_t>(std::floor(std::min(a, b) - kPawnRadius));
    };
    const auto last = [](float a, float b) {
        return static_cast<std::int32_t>(std::floor(std::max(a, b) + kPawnRadius));
    };
    for (std::int32_t cx = first(x0, x1); cx <= last(x0, x1); ++cx) {
        for (std::int32_t cz = first(z0, z1); cz <= last(z0, z1); ++cz) {
            const Cell cell{cx, cz};
            if (!blocked(cell)) {
                continue;
            }
            const float start = DistanceToCell(x0, z0, cell);
            const float allowed = std::min(start, kPawnRadius) - kTolerance;
            if (ClosestApproach(x0, z0, x1, z1, cell) < allowed) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace PawnPath
