#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ptm/game.pb.h"
#include "server/pawn_view.h"
#include "server/player.h"
#include "server/sessions.h"
#include "server/things.h"

class PropertyWriter;

// Fans what happens to a pawn or a thing out to everyone who sees it.
class Relay {
public:
    Relay(Sessions& sessions, PawnView& view, const Things& things)
        : sessions_(sessions), view_(view), things_(things) {}

    void SendToWatchers(int aoiCell, std::uint64_t except, std::span<const std::uint8_t> frame);
    void RelayMove(const Player& player, const ptm::MoveUpdate& update);
    // To the owner and everyone who sees the pawn.
    void BroadcastProps(const Player& player, const PropertyWriter& writer);
    void BroadcastThing(const Thing& thing, const PropertyWriter& writer);
    // A thing came into or went out of the world.
    void ShowThing(const Thing& thing);
    void HideThing(const Thing& thing);

private:
    void SendAoiToWatchers(int aoiCell, const std::vector<std::string>& records);

    Sessions& sessions_;
    PawnView& view_;
    const Things& things_;
};
