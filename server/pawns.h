#pragma once

#include <google/protobuf/message.h>

#include <chrono>

#include "game/world/config/map_cfg.h"
#include "game/world/config/role_cfg_reader.h"
#include "server/account_store.h"
#include "server/pawn_view.h"
#include "server/player.h"
#include "server/rank_board.h"
#include "server/relay.h"
#include "server/sessions.h"
#include "server/things.h"
#include "server/world_settings.h"

// Pawns on the move and their states: moves checked against the rules, freezing and
// thawing, touches that kill and score, and reliving.
class Pawns {
public:
    using Clock = std::chrono::steady_clock;
    // Centre-to-centre distance of a touch, with room for the latency of the toucher's view.
    static constexpr float kTouchReach = 2.0f;

    Pawns(const MapCfg& map, const RoleCfgReader& roles, AccountStore& store,
          const WorldSettings& settings, Sessions& sessions, const Things& things, PawnView& view,
          Relay& relay, RankBoard& rankBoard);

    void OnMove(Player& player, const google::protobuf::Message& msg, Clock::time_point now);
    void OnTouchShield(Player& player, const google::protobuf::Message& msg);
    void OnRelive(Player& player);

    // The base values of the account's role, or of the first role when it names none.
    void ApplyAccountRole(Player& player);
    static void ApplyRole(Player& player, const RoleCfg& role);
    // Leaves an away pawn as it is.
    void Freeze(Player& player, Clock::time_point now);
    void ThawDue(Clock::time_point now);
    bool TouchShield(Player& player, Player& target);
    void Relive(Player& player);

private:
    void SetState(Player& player, PawnState state);

    const MapCfg& map_;
    const RoleCfgReader& roles_;
    AccountStore& store_;
    const WorldSettings& settings_;
    Sessions& sessions_;
    const Things& things_;
    PawnView& view_;
    Relay& relay_;
    RankBoard& rankBoard_;
};
