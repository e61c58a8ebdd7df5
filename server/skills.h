#pragma once

#include <google/protobuf/message.h>

#include <chrono>

#include "server/bombs.h"
#include "server/pawn_view.h"
#include "server/pawns.h"
#include "server/player.h"
#include "server/relay.h"
#include "server/sessions.h"
#include "server/things.h"

// Role skills: invisibility, the hat that freezes, the teleport, and darts that let their
// thrower set off a bomb on their line.
class Skills {
public:
    using Clock = std::chrono::steady_clock;

    Skills(Sessions& sessions, Things& things, PawnView& view, Relay& relay, Pawns& pawns,
           Bombs& bombs)
        : sessions_(sessions),
          things_(things),
          view_(view),
          relay_(relay),
          pawns_(pawns),
          bombs_(bombs) {}

    void OnUseSkill(Player& player, const google::protobuf::Message& msg, Clock::time_point now);
    void OnDetonateBoom(Player& player, const google::protobuf::Message& msg,
                        Clock::time_point now);

private:
    Sessions& sessions_;
    Things& things_;
    PawnView& view_;
    Relay& relay_;
    Pawns& pawns_;
    Bombs& bombs_;
};
