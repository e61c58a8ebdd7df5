#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "ptm/game.pb.h"
#include "server/pawn_view.h"
#include "server/player.h"
#include "server/sessions.h"
#include "server/things.h"

class PropertyWriter;

// Fans what happens to a pawn or a thing out to everyone who sees it. Moves wait for the
// tick's end, one per pawn: a pawn that moved twice since is relayed once, at its latest
// pose, with the time of both moves (a move's timestamp is the time since the one before).
class Relay {
public:
    Relay(Sessions& sessions, PawnView& view, const Things& things)
        : sessions_(sessions), view_(view), things_(things) {}

    // `except` is the pawn the frame is about, if any: its waiting move goes out first, so
    // that nothing relayed about a pawn overtakes its move.
    void SendToWatchers(int aoiCell, std::uint64_t except, std::span<const std::uint8_t> frame);
    void RelayMove(const Player& player, const ptm::MoveUpdate& update);
    // The tick's end: every waiting move goes to those who see its pawn now.
    void FlushMoves();
    // To the owner and everyone who sees the pawn.
    void BroadcastProps(const Player& player, const PropertyWriter& writer);
    void BroadcastThing(const Thing& thing, const PropertyWriter& writer);
    // A thing came into or went out of the world.
    void ShowThing(const Thing& thing);
    void HideThing(const Thing& thing);

private:
    void SendAoiToWatchers(int aoiCell, const std::vector<std::string>& records);
    void FlushMove(std::uint64_t entityId);
    void Send(const ptm::MoveUpdate& update);

    Sessions& sessions_;
    PawnView& view_;
    const Things& things_;
    // Waiting moves in the order their pawns first moved, and where each pawn's one is.
    std::vector<ptm::MoveUpdate> moves_;
    std::unordered_map<std::uint64_t, std::size_t> moveOf_;
};
