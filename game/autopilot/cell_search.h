#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "game/world/rules/cell_rules.h"

// A breadth-first walk along the lanes from one cell over the cells a rule lets it enter, up
// to a number of cells, so that an open arena never makes it grow without bound. Cells are
// reached in order of their distance in steps, and in a fixed order among equals.
class CellSearch {
public:
    using Enter = std::function<bool(Cell)>;

    CellSearch(Cell from, const Enter& enter, std::size_t maxCells);

    // Every reached cell in the order reached; the start first.
    const std::vector<Cell>& Reached() const { return order_; }
    bool Reaches(Cell cell) const;
    // Steps from the start; nothing when not reached.
    std::optional<std::int32_t> Distance(Cell cell) const;
    // The cells after the start up to and including `to`; empty for the start or a cell not
    // reached.
    std::vector<Cell> PathTo(Cell to) const;
    // The reached cells that satisfy `wanted` at the least distance, in the order reached.
    std::vector<Cell> Nearest(const std::function<bool(Cell)>& wanted) const;

private:
    struct Visit {
        Cell parent;
        std::int32_t distance;
    };

    Cell from_;
    std::vector<Cell> order_;
    std::unordered_map<std::uint64_t, Visit> visits_;
};
