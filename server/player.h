#pragma once

#include <chrono>
#include <cstdint>
#include <utility>

#include "engine/core/log.h"
#include "game/world/rules/cell_rules.h"
#include "game/world/rules/move_limit.h"
#include "server/account.h"

enum class PawnState : std::uint32_t { Normal = 0, Frozen = 1, Dead = 2 };

// Bits of the pawn's BuffState property. Away: its player's connection is gone and the pawn
// waits, dimmed on every client, for the player to come back within the grace period.
inline constexpr std::uint8_t kBuffAway = 0x01;

// One verified account in the world: its pawn and what the gameplay systems remember of it.
struct Player {
    using Clock = std::chrono::steady_clock;

    std::uint64_t entityId = 0;
    std::uint64_t session = 0;  // 0 for a bot
    Account account;
    bool inWorld = false;
    float x = 0;
    float z = 0;
    float rotaY = 0;
    int cell = 0;  // area-of-interest cell
    PawnState state = PawnState::Normal;
    float speed = 0;
    std::uint32_t power = 0;
    std::uint32_t count = 0;
    std::uint8_t buffState = 0;
    // When an away pawn leaves the world for good.
    Clock::time_point awayUntil;
    // A session that took the pawn over was sent its view unasked; its own enter request,
    // which may cross that view on the wire, is answered once more with the view.
    bool viewResendable = false;
    MoveLimit moveLimit;
    Clock::time_point lastMove;
    bool refusingMoves = false;
    bool refusingRequests = false;
    std::uint32_t liveBombs = 0;
    Clock::time_point thawAt;
    Clock::time_point skillReadyAt;
    // The last darts thrown: a detonation request must name a bomb on their line.
    Cell dartsFrom;
    Cell dartsStep;
    Clock::time_point dartsUntil;

    // Nothing freezes, touches or moves an away pawn.
    bool Away() const { return (buffState & kBuffAway) != 0; }
};

// A client repeating a refused gameplay request is logged once, until one is accepted:
// a modified client cannot flood the log.
template <typename... Args>
void WarnRefused(Player& player, spdlog::format_string_t<Args...> format, Args&&... args) {
    if (!player.refusingRequests) {
        spdlog::warn(format, std::forward<Args>(args)...);
        player.refusingRequests = true;
    }
}
