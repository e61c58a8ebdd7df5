#pragma once

#include <google/protobuf/message.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "game/network/proto_packet.h"
#include "game/world/config/map_cfg.h"
#include "game/world/config/role_cfg_reader.h"
#include "ptm/baseMsg.pb.h"
#include "server/account_store.h"
#include "server/bombs.h"
#include "server/bots.h"
#include "server/entity_ids.h"
#include "server/pawn_view.h"
#include "server/pawns.h"
#include "server/player_link.h"
#include "server/props.h"
#include "server/rank_board.h"
#include "server/relay.h"
#include "server/session_tokens.h"
#include "server/sessions.h"
#include "server/skills.h"
#include "server/things.h"
#include "server/world_settings.h"

// The one shared world, owned by the game thread. It admits sessions, answers the lobby's
// requests and hands every gameplay request to the system that owns it; a handler rejects
// what it does not expect.
class World {
public:
    using Clock = std::chrono::steady_clock;
    using SessionId = Sessions::SessionId;

    struct LoginReply {
        std::uint64_t UID = 0;
        std::string Token;
    };

    // The map needs a size and at least one spawn point, the role table at least one row;
    // the server checks both before it builds a world.
    World(const MapCfg& map, const RoleCfgReader& roles, AccountStore& store,
          WorldSettings settings);

    // The account of a device (created on first login) and a fresh session token.
    std::optional<LoginReply> Login(std::string_view deviceId, Clock::time_point now);
    static constexpr std::string_view kBotDevicePrefix = Bots::kDevicePrefix;
    static bool IsBotDeviceId(std::string_view deviceId) {
        return deviceId.starts_with(kBotDevicePrefix);
    }

    SessionId Connect(IPlayerLink& link);
    // The connection is gone: its pawn waits out the grace period, away, then leaves.
    void Disconnect(SessionId session, Clock::time_point now);
    void OnPacket(SessionId session, const ProtoPacket& packet, Clock::time_point now);
    void Tick(Clock::time_point now);
    bool IsVerified(SessionId session) const { return sessions_.EntityOf(session) != 0; }

    std::size_t PlayerCount() const { return view_.Count(); }

private:
    void OnVerify(SessionId session, const google::protobuf::Message& msg, Clock::time_point now);
    // The session takes over the account's existing pawn: back from its grace period, or
    // from an older connection that is then closed.
    void TakeOver(SessionId session, Player& player, const ptm::ClientVertifyReq& req,
                  Clock::time_point now);
    void SendVerified(const Player& player, std::uint32_t source, bool resumed);
    // Sets or clears the away bit and tells the pawn's watchers (and its session, if any).
    void SetAway(Player& player, bool away);
    // Away pawns whose grace period is over leave the world.
    void DropAwayPawns(Clock::time_point now);
    void OnCheckVersion(Player& player, const google::protobuf::Message& msg);
    void OnSetPlayerName(Player& player, const google::protobuf::Message& msg);
    void OnEnterCell(Player& player, Clock::time_point now);
    void OnRankBoard(Player& player);
    void OnAdReward(Player& player);
    void OnDebugAOI(Player& player);
    void OnDebugCmd(Player& player, const google::protobuf::Message& msg);

    const MapCfg& map_;
    const RoleCfgReader& roles_;
    AccountStore& store_;
    WorldSettings settings_;
    SessionTokens tokens_;
    std::mt19937 random_;
    EntityIds ids_;
    Sessions sessions_;
    Things things_;
    PawnView view_;
    Relay relay_;
    RankBoard rankBoard_;
    Pawns pawns_;
    Bombs bombs_;
    Props props_;
    Skills skills_;
    Bots bots_;
};
