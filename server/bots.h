#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string_view>
#include <unordered_map>

#include "server/account_store.h"
#include "server/bombs.h"
#include "server/pawn_view.h"
#include "server/pawns.h"
#include "server/player.h"
#include "server/relay.h"
#include "server/things.h"

// Server-side players that keep the arena alive: they walk the grid, bomb the blocks
// beside them, run from blasts, touch frozen pawns and relive.
class Bots {
public:
    using Clock = std::chrono::steady_clock;
    // Bots' accounts live under device identifiers that no login may claim.
    static constexpr std::string_view kDevicePrefix = "bot-";

    Bots(AccountStore& store, Things& things, PawnView& view, Relay& relay, Pawns& pawns,
         Bombs& bombs, std::mt19937& random)
        : store_(store),
          things_(things),
          view_(view),
          relay_(relay),
          pawns_(pawns),
          bombs_(bombs),
          random_(random) {}

    // Enters count bots, named "Bot1" and on unless they were named before.
    void Add(std::uint32_t count);
    void Think(Clock::time_point now);

private:
    struct Mind {
        Cell target;
        bool walking = false;
        Cell previous;
        Clock::time_point reliveAt;
        Clock::time_point lastStep;
        // When its last move went out: a move's timestamp is the time since the one before.
        Clock::time_point lastReport;
    };

    void Think(Player& bot, Mind& mind, Clock::time_point now);
    // The next step from a cell that no blast can reach soon, or nothing when there is none.
    std::optional<Cell> StepToSafety(Cell from) const;

    AccountStore& store_;
    Things& things_;
    PawnView& view_;
    Relay& relay_;
    Pawns& pawns_;
    Bombs& bombs_;
    std::mt19937& random_;
    std::unordered_map<std::uint64_t, Mind> minds_;
};
