#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/world/rules/cell_rules.h"

// The shape of a blast on the grid, walked the way the client displays it: from the bomb's
// cell along -x (which includes the bomb's own cell), then +x, +z and -z, each arm running up
// to Power cells and ending at the first cell where Stops answers true; that cell is not part
// of the blast. The server and the client's display must walk identically, or a player would
// see a block survive that the server destroyed. The bomb's cell is CellRules::CellOf of its
// position on both sides.
class BlastWalk {
public:
    // Whether an arm ends at a cell. The client marks a destructible block as destroyed here;
    // the server asks whether a block is standing there.
    using Stops = std::function<bool(Cell)>;

    struct Result {
        std::vector<Cell> cells;      // in display order
        std::vector<Cell> stoppedAt;  // the cell that ended each arm that ended early
    };

    static Result Walk(Cell origin, std::int32_t power, const Stops& stops) {
        Result result;
        if (power < 0) {
            return result;
        }
        struct Arm {
            std::int32_t dx;
            std::int32_t dz;
            std::int32_t first;
        };
        constexpr Arm kArms[] = {{-1, 0, 0}, {1, 0, 1}, {0, 1, 1}, {0, -1, 1}};
        for (const Arm& arm : kArms) {
            for (std::int32_t step = arm.first; step <= power; ++step) {
                const Cell cell{origin.X + arm.dx * step, origin.Y + arm.dz * step};
                if (stops(cell)) {
                    result.stoppedAt.push_back(cell);
                    break;
                }
                result.cells.push_back(cell);
            }
        }
        return result;
    }
};
