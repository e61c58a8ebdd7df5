/*
 * Checks the players' move, touch and relive requests and carries pawns through their states.
 * Freeze makes a pawn Frozen, ThawDue brings it back to Normal in time, TouchShield turns a frozen
 * one Dead, and Relive returns a dead one to Normal at a spawn point. A request is tested before
 * the pawn changes place or state, and the outcome then goes out through the relay, the view or
 * the sessions. Moves are accepted in the Normal state alone, and both ways back to it reset the
 * move limit.
 */
#include "server/pawns.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "game/world/rules/pawn_path.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "server/property_writer.h"
#include "server/wire_helpers.h"

namespace {

using google::protobuf::DynamicCastToGenerated;
using google::protobuf::Message;
using WireHelpers::Finite;
using WireHelpers::Frame;
using WireHelpers::SetVector;

}  // namespace

Pawns::Pawns(const MapCfg& map, const RoleCfgReader& roles, AccountStore& store,
             const WorldSettings& settings, Sessions& sessions, const Things& things,
             PawnView& view, Relay& relay, RankBoard& rankBoard)
    : map_(map),
      roles_(roles),
      store_(store),
      settings_(settings),
      sessions_(sessions),
      things_(things),
      view_(view),
      relay_(relay),
      rankBoard_(rankBoard) {}

void Pawns::OnMove(Player& player, const Message& msg, Clock::time_point now) {
    const auto* req = DynamicCastToGenerated<ptm::MoveReq>(&msg);
    if (req == nullptr || !player.inWorld) {
        sessions_.Close(player.session, "move before entering the world");
        return;
    }
    const float seconds = std::chrono::duration<float>(now - player.lastMove).count();
    // Set for refused moves too, as the time up to now is credited on the next line and must not
    // be credited again.
    player.lastMove = now;
    player.moveLimit.Refill(seconds, player.speed);
    const float x = req->pos().x();
    const float z = req->pos().z();
    // The first failing test ends the chain, so their order counts. Values that are not finite are
    // dropped before any arithmetic, the distance is charged to the move limit once the target is
    // known to be on the map, and the path is walked last.
    const char* refusal = nullptr;
    if (player.state != PawnState::Normal) {
        refusal = "the pawn cannot move now";
    } else if (!Finite(req->pos()) || !Finite(req->rota()) || !Finite(req->velocity()) ||
               !std::isfinite(req->timestamp())) {
        refusal = "not a number";
    } else if (!MoveLimit::AllowsVelocity(req->velocity().x(), req->velocity().z(), player.speed)) {
        refusal = "velocity beyond the pawn's speed";
    } else if (!(x >= 0 && z >= 0 && x < static_cast<float>(map_.Width) &&
                 z < static_cast<float>(map_.Height))) {
        // The far edges are outside: with a Width of 20, an x of 19.9 is on the map and 20 is not.
        refusal = "off the map";
    } else if (!player.moveLimit.TrySpend(std::hypot(x - player.x, z - player.z))) {
        refusal = "faster than the pawn's speed";
    } else if (!PawnPath::Clear(player.x, player.z, x, z,
                                [this](Cell cell) { return things_.StandingBlockAt(cell); })) {
        refusal = "through a block";
    }
    if (refusal != nullptr) {
        // One warning for a run of refusals; an accepted move arms it again. The pawn stays where
        // the server has it.
        if (!player.refusingMoves) {
            spdlog::warn("entity {}: move not relayed, {}", player.entityId, refusal);
            player.refusingMoves = true;
        }
        return;
    }
    player.refusingMoves = false;
    player.rotaY = req->rota().y();
    // Comes before the relay, so clients whose view the pawn has just entered get its enter record
    // ahead of the movement.
    view_.Relocate(player, x, z);

    ptm::MoveUpdate update;
    update.set_entityid(player.entityId);
    *update.mutable_pos() = req->pos();
    // The height from the client was checked for being finite and no more; pawns are at height 0
    // in the enter records as well.
    update.mutable_pos()->set_y(0);
    *update.mutable_rota() = req->rota();
    update.set_stoped(req->stoped());
    update.set_timestamp(req->timestamp());
    *update.mutable_velocity() = req->velocity();
    relay_.RelayMove(player, update);
}

void Pawns::ApplyAccountRole(Player& player) {
    const RoleCfg* role = roles_.GetItem(static_cast<std::int32_t>(player.account.RoleID));
    // An unknown role falls back to the first one, so the role table must not be empty.
    ApplyRole(player, role != nullptr ? *role : roles_.datas.front());
}

void Pawns::ApplyRole(Player& player, const RoleCfg& role) {
    // Writes the id back, so after a fallback the account carries the role whose values are in
    // use.
    player.account.RoleID = static_cast<std::uint32_t>(role.Id);
    player.speed = static_cast<float>(role.BaseSpeed);
    // A negative value cast to unsigned would become huge: -1 would turn into 4294967295.
    player.power = static_cast<std::uint32_t>(std::max(0, role.BasePower));
    player.count = static_cast<std::uint32_t>(std::max(0, role.BaseCount));
}

// Changes the state and announces it in one step. Relive sets the field itself, because it sends
// the state together with the other values.
void Pawns::SetState(Player& player, PawnState state) {
    player.state = state;
    PropertyWriter writer;
    writer.AddUInt32("State", static_cast<std::uint32_t>(state));
    relay_.BroadcastProps(player, writer);
}

void Pawns::Freeze(Player& player, Clock::time_point now) {
    if (player.Away()) {
        return;
    }
    // Freezing a pawn that is already frozen starts its time afresh.
    player.thawAt = now + settings_.thaw;
    SetState(player, PawnState::Frozen);
}

void Pawns::ThawDue(Clock::time_point now) {
    // This walks the live map of players, so nothing called from the loop may create or erase one.
    for (auto& [id, player] : view_.Players()) {
        if (player.state == PawnState::Frozen && player.thawAt <= now) {
            SetState(player, PawnState::Normal);
            player.moveLimit.Reset(player.speed);
            // A client that sent nothing while frozen would otherwise be credited with the whole
            // frozen time on its next move.
            player.lastMove = now;
        }
    }
}

void Pawns::OnTouchShield(Player& player, const Message& msg) {
    const auto* req = DynamicCastToGenerated<ptm::TouchShieldReq>(&msg);
    Player* target = req != nullptr ? view_.Find(req->targetentityid()) : nullptr;
    // A message of the wrong type and an unknown entity both end up as a null target and are
    // refused alike.
    if (target == nullptr || !TouchShield(player, *target)) {
        spdlog::debug("entity {}: touch refused", player.entityId);
    }
}

bool Pawns::TouchShield(Player& player, Player& target) {
    if (&player == &target || !player.inWorld || !target.inWorld ||
        player.state != PawnState::Normal || target.state != PawnState::Frozen || target.Away() ||
        std::hypot(target.x - player.x, target.z - player.z) > kTouchReach) {
        return false;
    }
    // The target is no longer Frozen after this, so a second touch fails the test above and one
    // freeze yields one point at most.
    SetState(target, PawnState::Dead);
    ++player.account.Score;
    // The score is held in the player and in the store, so both are raised by one; the rank board
    // is then told that its data is out of date.
    store_.AddScore(player.account.DBID, 1);
    rankBoard_.Invalidate();
    return true;
}

void Pawns::OnRelive(Player& player) {
    if (!player.inWorld || player.state != PawnState::Dead) {
        WarnRefused(player, "entity {}: relive refused, the pawn is not dead", player.entityId);
        return;
    }
    player.refusingRequests = false;
    Relive(player);
}

void Pawns::Relive(Player& player) {
    // Speed, power and count fall back to the role's base values, so what props had added is lost.
    // It must precede the reset of the move limit, which takes the new speed.
    ApplyAccountRole(player);
    player.state = PawnState::Normal;
    player.moveLimit.Reset(player.speed);
    player.refusingMoves = false;
    // Chosen now because the reply carries the new place, although the pawn moves there later.
    const auto [x, z] = view_.ChooseSpawn();

    ptm::ReliveResp resp;
    resp.set_entityid(player.entityId);
    SetVector(resp.mutable_newpos(), x, 0, z);
    resp.set_roleid(player.account.RoleID);
    PropertyWriter writer;
    writer.AddUInt32("State", static_cast<std::uint32_t>(PawnState::Normal));
    writer.AddFloat32("Speed", player.speed);
    writer.AddUInt32("Power", player.power);
    writer.AddUInt32("Count", player.count);
    ptm::PropsSyncClient sync;
    sync.set_entityid(player.entityId);
    sync.set_num(writer.Num());
    sync.set_data(writer.Data());
    const std::vector<std::uint8_t> reliveFrame = Frame(ptm::Cmd_ReliveResp, resp);
    const std::vector<std::uint8_t> propsFrame = Frame(ptm::Cmd_PropsSyncClient, sync);
    // Those who saw the death hear of the relive before the pawn leaves their view; those
    // around the spawn point hear of it after it came into theirs.
    std::vector<std::uint64_t> told;
    // Remembers who was told, so a client that sees both places hears of it once. If A sees both,
    // B the old place and C the new one, A and B are told before the move and C after it.
    const auto tell = [&](const Player& other) {
        if (std::find(told.begin(), told.end(), other.entityId) == told.end()) {
            told.push_back(other.entityId);
            sessions_.SendFrame(other.session, reliveFrame);
            sessions_.SendFrame(other.session, propsFrame);
        }
    };
    // ForEachWatcher leaves out the pawn's own player, so it is told separately.
    tell(player);
    view_.ForEachWatcher(player, tell);
    // State and role values are already set, so the enter records sent from here show a living
    // pawn.
    view_.Relocate(player, x, z);
    view_.ForEachWatcher(player, tell);
}
