/*
 * Records bombs with their blast cells, and pawns, in the containers that the view's queries look
 * up, and asks the ground function wherever a block matters.
 */
#include "game/autopilot/arena_view.h"

#include "game/world/rules/blast_walk.h"

void ArenaView::AddBomb(Cell cell, std::int32_t power) {
    // A second bomb on a cell replaces the power, while the danger cells of both add up.
    bombs_[Key(cell)] = power;
    // An arm ends at any standing block, as it does on the server.
    const BlastWalk::Result blast =
        BlastWalk::Walk(cell, power, [this](Cell at) { return GroundAt(at) != Ground::Open; });
    for (const Cell& at : blast.cells) {
        danger_.insert(Key(at));
    }
}

bool ArenaView::BesideCrate(Cell cell) const {
    for (const Cell& step : kLaneSteps) {
        if (GroundAt(Beside(cell, step)) == Ground::Crate) {
            return true;
        }
    }
    return false;
}

void ArenaView::AddPawn(Cell cell, bool frozen) {
    pawns_.push_back(cell);
    if (frozen) {
        frozen_.insert(Key(cell));
    }
}
