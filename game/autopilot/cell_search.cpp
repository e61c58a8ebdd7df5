/*
 * Walks the grid breadth-first in the constructor; the other methods only read the result. order_
 * is both the queue and the list of reached cells, so distances never fall along it, and visits_
 * gives each cell its parent and distance by key.
 */
#include "game/autopilot/cell_search.h"

#include <algorithm>

#include "game/autopilot/arena_view.h"

// The start counts towards maxCells, so a limit of 1 reaches nothing else.
CellSearch::CellSearch(Cell from, const Enter& enter, std::size_t maxCells) : from_(from) {
    order_.push_back(from);
    visits_[ArenaView::Key(from)] = Visit{from, 0};
    for (std::size_t next = 0; next < order_.size() && order_.size() < maxCells; ++next) {
        const Cell at = order_[next];
        const std::int32_t distance = visits_.at(ArenaView::Key(at)).distance + 1;
        for (const Cell& step : kLaneSteps) {
            const Cell to = Beside(at, step);
            // The rule is asked last, so a cell already reached is not put to it again.
            if (order_.size() >= maxCells || visits_.count(ArenaView::Key(to)) > 0 || !enter(to)) {
                continue;
            }
            visits_[ArenaView::Key(to)] = Visit{at, distance};
            order_.push_back(to);
        }
    }
}

bool CellSearch::Reaches(Cell cell) const {
    return visits_.count(ArenaView::Key(cell)) > 0;
}

std::optional<std::int32_t> CellSearch::Distance(Cell cell) const {
    const auto it = visits_.find(ArenaView::Key(cell));
    if (it == visits_.end()) {
        return std::nullopt;
    }
    return it->second.distance;
}

std::vector<Cell> CellSearch::PathTo(Cell to) const {
    std::vector<Cell> path;
    if (!Reaches(to)) {
        return path;
    }
    // Down a straight lane from (0, 0) to (2, 0) this collects (2, 0) and (1, 0), which the
    // reversal puts in walking order.
    for (Cell at = to; !(at == from_); at = visits_.at(ArenaView::Key(at)).parent) {
        path.push_back(at);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<Cell> CellSearch::Nearest(const std::function<bool(Cell)>& wanted) const {
    std::vector<Cell> found;
    std::optional<std::int32_t> best;
    for (const Cell& cell : order_) {
        const std::int32_t distance = visits_.at(ArenaView::Key(cell)).distance;
        if (best && distance > *best) {
            break;
        }
        if (wanted(cell)) {
            best = distance;
            found.push_back(cell);
        }
    }
    return found;
}
