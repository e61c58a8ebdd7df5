#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "game/world/config/map_cfg.h"
#include "server/aoi_grid.h"
#include "server/entity_ids.h"
#include "server/player.h"
#include "server/sessions.h"
#include "server/things.h"

class PropertyWriter;

// The players and what each one sees: pawns on the area-of-interest grid, their entering,
// moving across cells and leaving, with the records that keep every view up to date.
class PawnView {
public:
    using Clock = std::chrono::steady_clock;

    PawnView(const MapCfg& map, float aoiDist, EntityIds& ids, Sessions& sessions,
             const Things& things);

    // A player of an account on a session (0 for a bot); not yet in the world.
    Player& Create(std::uint64_t session, Account account);
    // Takes the player out of the world and forgets it.
    void Erase(std::uint64_t entityId);
    Player* Find(std::uint64_t entityId);
    // The entity of an account's player, or 0.
    std::uint64_t EntityOfAccount(std::uint64_t uid) const;
    std::unordered_map<std::uint64_t, Player>& Players() { return players_; }
    std::size_t Count() const { return players_.size(); }
    const AOIGrid& Grid() const { return grid_; }

    // Puts the pawn on a spawn point and exchanges views with everyone around it.
    void Enter(Player& player, Clock::time_point now);
    // EnterCellOk at the pawn's place, then an enter record of everything in its view.
    void SendView(const Player& player);
    void Leave(Player& player);
    // Moves a pawn and sends what came into and went out of view to both sides.
    void Relocate(Player& player, float x, float z);
    std::pair<float, float> ChooseSpawn();

    std::vector<std::uint64_t> PawnsOn(Cell cell) const;
    // The nearest pawn in a state whose player is not away, or null.
    Player* NearestPawn(const Player& from, float reach, PawnState state);

    std::string EnterRecord(const Player& player) const;
    static void WriteAllProperties(const Player& player, PropertyWriter& writer);

    // Everyone who sees the pawn, but the pawn.
    template <typename Fn>
    void ForEachWatcher(const Player& player, Fn&& fn) {
        ForEachPlayerSeeing(player.cell, player.entityId, fn);
    }
    // Every player in view of an area-of-interest cell, but the one excepted.
    template <typename Fn>
    void ForEachPlayerSeeing(int aoiCell, std::uint64_t except, Fn&& fn) {
        grid_.ForEachVisibleCell(aoiCell, [&](int cell) {
            for (const std::uint64_t id : grid_.Members(cell)) {
                if (id != except) {
                    fn(players_.at(id));
                }
            }
        });
    }

private:
    const MapCfg& map_;
    EntityIds& ids_;
    Sessions& sessions_;
    const Things& things_;
    AOIGrid grid_;
    std::size_t nextSpawn_ = 0;
    std::unordered_map<std::uint64_t, Player> players_;
    std::unordered_map<std::uint64_t, std::uint64_t> entityOfUid_;
};
