#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "server/pawn_view.h"
#include "server/pawns.h"
#include "server/player.h"
#include "server/relay.h"
#include "server/sessions.h"
#include "server/things.h"
#include "server/world_settings.h"

// Bombs and their blasts: dropping, the fuse, chains of blasts, blocks that fall, leave a
// prop behind and stand again.
class Bombs {
public:
    using Clock = std::chrono::steady_clock;

    Bombs(const WorldSettings& settings, Sessions& sessions, Things& things, PawnView& view,
          Relay& relay, Pawns& pawns, std::mt19937& random);

    void OnDropBoom(Player& player, Clock::time_point now);
    bool Drop(Player& player, Clock::time_point now);
    // The bomb and every bomb its blast reaches, in the order they go off.
    void Explode(std::uint64_t bombId, Clock::time_point now);
    void ExplodeDue(Clock::time_point now);
    // Destroyed blocks whose time is up stand again once nothing occupies their cell.
    void RaiseBlocks(Clock::time_point now);
    // Whether a blast of a bomb on the map can reach the cell.
    bool InDanger(Cell cell) const;

private:
    void DestroyBlock(Thing& block, Clock::time_point now);

    const WorldSettings& settings_;
    Sessions& sessions_;
    Things& things_;
    PawnView& view_;
    Relay& relay_;
    Pawns& pawns_;
    std::mt19937& random_;
    std::vector<std::uint64_t> destroyedBlocks_;
};
