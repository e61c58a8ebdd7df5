#pragma once

#include <google/protobuf/message.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <spdlog/spdlog.h>
#include "game/network/proto_packet.h"
#include "game/world/config/map_cfg.h"
#include "game/world/config/role_cfg_reader.h"
#include "game/world/rules/cell_rules.h"
#include "game/world/rules/move_limit.h"

#include "ptm/game.pb.h"
#include "server/account_store.h"
#include "server/aoi_grid.h"
#include "server/player_link.h"
#include "server/session_tokens.h"
#include "server/world_settings.h"

class PropertyWriter;

// The one shared world, owned by the game thread: sessions, pawns, their area of interest
// and every request a client may send. Handlers reject what they do not expect.
class World {
public:
    using Clock = std::chrono::steady_clock;
    using SessionId = std::uint64_t;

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
    // Bots' accounts live under device identifiers that no login may claim.
    static constexpr std::string_view kBotDevicePrefix = "bot-";
    static bool IsBotDeviceId(std::string_view deviceId) {
        return deviceId.starts_with(kBotDevicePrefix);
    }

    SessionId Connect(IPlayerLink& link);
    // The connection is gone: its pawn leaves everyone's view.
    void Disconnect(SessionId session);
    void OnPacket(SessionId session, const ProtoPacket& packet, Clock::time_point now);
    void Tick(Clock::time_point now);

    std::size_t PlayerCount() const { return players_.size(); }

private:
    enum class PawnState : std::uint32_t { Normal = 0, Frozen = 1, Dead = 2 };

    struct Player {
        std::uint64_t entityId = 0;
        SessionId session = 0;
        Account account;
        bool inWorld = false;
        float x = 0;
        float z = 0;
        float rotaY = 0;
        int cell = 0;
        PawnState state = PawnState::Normal;
        float speed = 0;
        std::uint32_t power = 0;
        std::uint32_t count = 0;
        std::uint8_t buffState = 0;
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
    };

    // A client repeating a refused gameplay request is logged once, until one is accepted:
    // a modified client cannot flood the log.
    template <typename... Args>
    static void WarnRefused(Player& player, spdlog::format_string_t<Args...> format,
                            Args&&... args) {
        if (!player.refusingRequests) {
            spdlog::warn(format, std::forward<Args>(args)...);
            player.refusingRequests = true;
        }
    }

    enum class ThingKind { Block, Bomb, Prop };

    // Blocks, bombs and props: grid entities that other players see but that never move.
    struct Thing {
        std::uint64_t entityId = 0;
        ThingKind kind = ThingKind::Block;
        Cell cell;
        int aoiCell = 0;
        std::int32_t blockType = 0;  // 0 indestructible
        bool destroyed = false;
        Clock::time_point respawnAt;
        std::uint32_t power = 0;
        std::uint64_t owner = 0;
        Clock::time_point fuseAt;
        std::uint32_t propType = 0;
    };

    struct BotMind {
        Cell target;
        bool walking = false;
        Cell previous;
        Clock::time_point reliveAt;
        Clock::time_point lastStep;
    };

    struct Session {
        IPlayerLink* link = nullptr;
        std::uint64_t entityId = 0;  // 0 until verified
    };

    void Reject(SessionId session, std::string_view why);
    void OnVerify(SessionId session, Session& state, const google::protobuf::Message& msg,
                  Clock::time_point now);
    void OnCheckVersion(Player& player, const google::protobuf::Message& msg);
    void OnSetPlayerName(Player& player, const google::protobuf::Message& msg);
    void OnEnterCell(Player& player, Clock::time_point now);
    void OnMove(Player& player, const google::protobuf::Message& msg, Clock::time_point now);
    void OnRankBoard(Player& player);
    void OnAdReward(Player& player);
    void OnDebugAOI(Player& player);
    void OnDebugCmd(Player& player, const google::protobuf::Message& msg);
    void OnDropBoom(Player& player, Clock::time_point now);
    void OnDetonateBoom(Player& player, const google::protobuf::Message& msg,
                        Clock::time_point now);
    void OnTouchShield(Player& player, const google::protobuf::Message& msg);
    void OnRelive(Player& player);
    void OnTakeProp(Player& player, const google::protobuf::Message& msg);
    void OnUseSkill(Player& player, const google::protobuf::Message& msg, Clock::time_point now);

    // Gameplay shared by requests, the tick and bots.
    bool DropBomb(Player& player, Clock::time_point now);
    bool TouchShield(Player& player, Player& target);
    void Explode(std::uint64_t bombId, Clock::time_point now);
    void DestroyBlock(Thing& block, Clock::time_point now);
    void Freeze(Player& player, Clock::time_point now);
    void SetPawnState(Player& player, PawnState state);
    void Relive(Player& player);
    static std::int64_t CellKey(Cell cell);
    bool InMap(Cell cell) const;
    bool StandingBlockAt(Cell cell) const;
    // A pawn may stand on it: in the map, no standing block, no bomb.
    bool Walkable(Cell cell) const;
    std::vector<std::uint64_t> PawnsOn(Cell cell) const;
    Player* NearestPawn(const Player& from, float reach, PawnState state);
    Thing& AddThing(Thing thing);
    void RemoveThing(std::uint64_t id);
    std::string EnterRecord(const Thing& thing) const;
    void BroadcastThing(const Thing& thing, const PropertyWriter& writer);
    void SendToWatchers(int aoiCell, std::uint64_t except, const std::vector<std::uint8_t>& frame);
    // Moves a pawn and sends what came into and went out of view to both sides.
    void Relocate(Player& player, float x, float z);
    void RelayMove(const Player& player, const ptm::MoveUpdate& update);

    void AddBots();
    void ThinkBot(Player& bot, BotMind& mind, Clock::time_point now);
    // The next step from a cell that no blast can reach soon, or nothing when there is none.
    std::optional<Cell> StepToSafety(Cell from) const;
    bool InDanger(Cell cell) const;

    void ApplyRole(Player& player, const RoleCfg& role);
    void WriteAllProperties(const Player& player, PropertyWriter& writer) const;
    // Owner and everyone who sees the pawn.
    void BroadcastProps(const Player& player, const PropertyWriter& writer);
    void SendTo(const Player& player, int id, const google::protobuf::Message& msg);
    void SendFrameTo(const Player& player, const std::vector<std::uint8_t>& frame);
    void SendAoi(const Player& to, const std::vector<std::string>& records);
    std::string EnterRecord(const Player& player) const;
    template <typename Fn>
    void ForEachWatcher(const Player& player, Fn&& fn);
    // Every player in view of an area-of-interest cell, but the one excepted.
    template <typename Fn>
    void ForEachPlayerSeeing(int aoiCell, std::uint64_t except, Fn&& fn);
    void LeaveWorld(Player& player);
    std::pair<float, float> ChooseSpawn();
    const std::vector<Account>& RankBoard();

    const MapCfg& map_;
    const RoleCfgReader& roles_;
    AccountStore& store_;
    WorldSettings settings_;
    AOIGrid grid_;
    SessionTokens tokens_;
    SessionId nextSession_ = 1;
    std::uint64_t nextEntityId_ = 1;
    std::size_t nextSpawn_ = 0;
    std::unordered_map<SessionId, Session> sessions_;
    std::unordered_map<std::uint64_t, Player> players_;
    std::unordered_map<std::uint64_t, std::uint64_t> entityOfUid_;
    std::optional<std::vector<Account>> rankBoard_;
    AOIGrid thingGrid_;
    std::unordered_map<std::uint64_t, Thing> things_;
    std::unordered_map<std::int64_t, std::uint64_t> blockAt_;
    std::unordered_map<std::int64_t, std::uint64_t> bombAt_;
    std::unordered_map<std::int64_t, std::uint64_t> propAt_;
    std::vector<std::uint64_t> destroyedBlocks_;
    std::unordered_map<std::uint64_t, BotMind> bots_;
    std::mt19937 random_;
    Clock::time_point epoch_;
};

template <typename Fn>
void World::ForEachWatcher(const Player& player, Fn&& fn) {
    ForEachPlayerSeeing(player.cell, player.entityId, fn);
}

template <typename Fn>
void World::ForEachPlayerSeeing(int aoiCell, std::uint64_t except, Fn&& fn) {
    grid_.ForEachVisibleCell(aoiCell, [&](int cell) {
        for (const std::uint64_t id : grid_.Members(cell)) {
            if (id != except) {
                fn(players_.at(id));
            }
        }
    });
}
