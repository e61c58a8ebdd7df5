#pragma once

#include <cmath>
#include <cstdint>

// A grid cell on the ground: cell (X, Y) covers [X, X + 1) x [Y, Y + 1) of world (x, z).
struct Cell {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// Where client and server agree on grid positions: entities stand at the centre of their
// cell, on the ground (y = 0).
namespace CellRules {

inline Cell CellOf(float x, float z) {
    return Cell{static_cast<std::int32_t>(std::floor(x)), static_cast<std::int32_t>(std::floor(z))};
}

inline float CentreX(const Cell& cell) {
    return static_cast<float>(cell.X) + 0.5f;
}
inline float CentreZ(const Cell& cell) {
    return static_cast<float>(cell.Y) + 0.5f;
}

}  // namespace CellRules
