#pragma once

#include <cstdint>

#include "framework/entity/entity_manager.h"
#include "game/autopilot/arena_view.h"

class MapBlockData;

// The arena of the game in progress as the client knows it: the block grid, and the bombs,
// blasts, props and other pawns among the shown entities.
struct ArenaReading {
    ArenaView arena;
    // Bombs on the grid dropped by the pawn with this server id.
    std::int32_t ownBombs = 0;
};

namespace ArenaReader {

// Without a grid every cell counts as open ground; the searches are bounded all the same.
ArenaReading Read(const MapBlockData* grid, const framework::EntityManager& entities,
                  std::uint64_t ownerServerId);

}  // namespace ArenaReader
