/*
 * Runs the shared world: it lets sessions in, routes their packets and advances time. A session
 * starts without an entity, and the one request it may then make is verification; OnVerify creates
 * a pawn for the account or hands over the one already in the world, and later packets go to a
 * handler here or to the system that owns the request. When a connection is lost, the pawn may
 * stay behind, away, until a new session takes it over or Tick drops it. Changes that other
 * players can see go out through the relay as property updates.
 */
#include "server/world.h"

#include <ctime>
#include <limits>

#include "engine/core/log.h"
#include "game/world/rules/player_name.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "ptm/lobby.pb.h"
#include "server/game_version.h"
#include "server/property_writer.h"

namespace {

using google::protobuf::DynamicCastToGenerated;
using google::protobuf::Message;

// The ad reward counter is tied to this string: a stored day that differs from it means the count
// starts again. The text is ten characters and a terminator for a four-digit year, which fits the
// buffer.
std::string TodayUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// The Type of a ClientVertifySucceedRet whose session took over an existing pawn.
constexpr std::uint32_t kVerifyResumed = 1;

// Outside text in a log line: short, and without control characters.
std::string Printable(std::string_view text) {
    // The limit is 32 bytes, not characters. The cast to unsigned matters where char is signed:
    // without it, bytes from 0x80 up would be negative, compare below 0x20 and turn into question
    // marks.
    std::string out;
    for (const char c : text.substr(0, 32)) {
        out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
    }
    return out;
}

}  // namespace

// Members are built in the order the header declares them, not the order of this list. settings_
// therefore has to stay ahead of tokens_ and the systems that read it, and each system behind the
// ones it is given. The settings parameter is moved from here, so everything after it reads
// settings_.
World::World(const MapCfg& map, const RoleCfgReader& roles, AccountStore& store,
             WorldSettings settings)
    : map_(map),
      roles_(roles),
      store_(store),
      settings_(std::move(settings)),
      tokens_(settings_.tokenLifetime),
      random_(settings_.seed),
      sessions_(settings_.requests),
      things_(map.Width, map.Height, settings_.aoiDist, ids_),
      view_(map, settings_.aoiDist, ids_, sessions_, things_),
      relay_(sessions_, view_, things_),
      rankBoard_(store),
      pawns_(map, roles, store, settings_, sessions_, things_, view_, relay_, rankBoard_),
      bombs_(settings_, sessions_, things_, view_, relay_, pawns_, random_),
      props_(roles, things_, relay_),
      skills_(sessions_, things_, view_, relay_, pawns_, bombs_),
      bots_(store, things_, view_, relay_, pawns_, bombs_, random_) {
    // Blocks go in before the bots, so bots enter a map that already has them. The occupied check
    // keeps one block to a cell: of two rows for the same cell, the first one wins.
    for (const BlockItem& item : map_.BlockItem) {
        const Cell cell{item.X, item.Y};
        if (!things_.InMap(cell) || things_.On(ThingKind::Block, cell) != 0) {
            spdlog::warn("map {}: block at {}:{} is off the map or repeated, skipped", map_.Id,
                         item.X, item.Y);
            continue;
        }
        Thing block;
        block.kind = ThingKind::Block;
        block.cell = cell;
        block.blockType = item.Type;
        things_.Add(block);
    }
    bots_.Add(settings_.bots);
}

std::optional<World::LoginReply> World::Login(std::string_view deviceId, Clock::time_point now) {
    // No account means no token either; the caller gets an empty result and must treat the login
    // as failed.
    const std::optional<Account> account = store_.FindOrCreate(deviceId);
    if (!account) {
        return std::nullopt;
    }
    return LoginReply{account->DBID, tokens_.Issue(account->DBID, now)};
}

World::SessionId World::Connect(IPlayerLink& link) {
    return sessions_.Connect(link);
}

void World::Disconnect(SessionId session, Clock::time_point now) {
    // Removing the session yields the entity it was bound to. A session that was not verified, or
    // whose pawn was taken over by a newer one, has no pawn to find, and there is nothing more to
    // do.
    Player* player = view_.Find(sessions_.Remove(session));
    if (player == nullptr) {
        return;
    }
    const Clock::time_point until = now + settings_.grace;
    tokens_.Release(player->account.DBID, until);
    // Without a grace period the pawn leaves at once, and no away state is announced. The token
    // has been released by then in both cases.
    if (settings_.grace <= Clock::duration::zero()) {
        view_.Erase(player->entityId);
        return;
    }
    // The session is cleared before SetAway broadcasts, so the update is not addressed to the
    // connection that has just gone.
    player->session = 0;
    player->awayUntil = until;
    SetAway(*player, true);
    spdlog::info("entity {} away: UID {} may come back within {} ms", player->entityId,
                 player->account.DBID,
                 std::chrono::duration_cast<std::chrono::milliseconds>(settings_.grace).count());
}

void World::SetAway(Player& player, bool away) {
    // Just the away bit changes; other buff bits keep their value, and the whole field is sent.
    player.buffState = away ? player.buffState | kBuffAway : player.buffState & ~kBuffAway;
    PropertyWriter writer;
    writer.AddInt8("BuffState", player.buffState);
    relay_.BroadcastProps(player, writer);
}

void World::DropAwayPawns(Clock::time_point now) {
    // The ids are collected first because Erase changes the container that the first loop walks.
    std::vector<std::uint64_t> gone;
    for (const auto& [id, player] : view_.Players()) {
        if (player.Away() && now >= player.awayUntil) {
            gone.push_back(id);
        }
    }
    for (const std::uint64_t id : gone) {
        spdlog::info("entity {} left: UID {} did not come back in time", id,
                     view_.Find(id)->account.DBID);
        view_.Erase(id);
    }
}

void World::OnPacket(SessionId session, const ProtoPacket& packet, Clock::time_point now) {
    if (!sessions_.Contains(session) || !packet.Msg()) {
        return;
    }
    const int id = packet.Id();
    const Message& msg = *packet.Msg();
    // The budget is charged before anything looks at the message, so requests that are later
    // refused, and those sent before verification, count as well. Moves are flagged to the budget
    // separately from other requests.
    switch (sessions_.Admit(session, id == ptm::Cmd_MoveReq, now)) {
        case RequestBudget::Verdict::Pass:
            break;
        case RequestBudget::Verdict::FirstDropOfBurst:
            spdlog::warn("session {}: requests over budget, dropping them", session);
            return;
        case RequestBudget::Verdict::Drop:
            return;
        case RequestBudget::Verdict::Close:
            sessions_.Close(session, "requests over budget for too long");
            return;
    }
    const std::uint64_t entityId = sessions_.EntityOf(session);
    // Entity 0 stands for a session that is not verified yet. Anything but the verification
    // request closes it, so the handlers further down can rely on having a player.
    if (entityId == 0) {
        if (id == ptm::Cmd_ClientVertifyReq) {
            OnVerify(session, msg, now);
        } else {
            sessions_.Close(session, msg.GetTypeName() + " before verification");
        }
        return;
    }
    // Dereferenced without a check because a bound session has a pawn: the erasures in Disconnect
    // and DropAwayPawns come after the session is gone, and TakeOver unbinds the old session
    // before it binds the new one.
    Player& player = *view_.Find(entityId);
    switch (id) {
        case ptm::Cmd_HeartBeat:
            // Echoed: a client hears a silent link as stalled even where nothing else flows.
            sessions_.Send(session, ptm::Cmd_HeartBeat, ptm::HeartBeat());
            return;
        case ptm::Cmd_CheckGameVersionReq:
            return OnCheckVersion(player, msg);
        case ptm::Cmd_SetPlayerNameReq:
            return OnSetPlayerName(player, msg);
        case ptm::Cmd_EnterCellReq:
            return OnEnterCell(player, now);
        case ptm::Cmd_MoveReq:
            return pawns_.OnMove(player, msg, now);
        case ptm::Cmd_RankBoardReq:
            return OnRankBoard(player);
        case ptm::Cmd_AdRewardReq:
            return OnAdReward(player);
        case ptm::Cmd_DebugAOIReq:
            return OnDebugAOI(player);
        case ptm::Cmd_DebugCmd:
            return OnDebugCmd(player, msg);
        case ptm::Cmd_DropBoomReq:
            return bombs_.OnDropBoom(player, now);
        case ptm::Cmd_DetonateBoomReq:
            return skills_.OnDetonateBoom(player, msg, now);
        case ptm::Cmd_TouchShieldReq:
            return pawns_.OnTouchShield(player, msg);
        case ptm::Cmd_ReliveReq:
            return pawns_.OnRelive(player);
        case ptm::Cmd_TakePropReq:
            return props_.OnTakeProp(player, msg);
        case ptm::Cmd_UseSkillReq:
            return skills_.OnUseSkill(player, msg, now);
        default:
            // A verification request from a session that already has a pawn ends up here too, and
            // closes it.
            sessions_.Close(session, "unexpected message " + msg.GetTypeName() + " (" +
                                         std::to_string(id) + ")");
    }
}

// The order decides who is affected. Pawns whose grace period is over leave before bombs go off,
// blocks rise after the explosions and thaws, and bots decide on the result. The moves are flushed
// last, after the bots have acted.
void World::Tick(Clock::time_point now) {
    tokens_.DropExpired(now);
    DropAwayPawns(now);
    bombs_.ExplodeDue(now);
    pawns_.ThawDue(now);
    bombs_.RaiseBlocks(now);
    bots_.Think(now);
    relay_.FlushMoves();
}

void World::OnVerify(SessionId session, const Message& msg, Clock::time_point now) {
    const auto* req = DynamicCastToGenerated<ptm::ClientVertifyReq>(&msg);
    // The null test comes first, so Check is not reached with a message of the wrong type. Both
    // failures close the session with the same kind of reason, with UID 0 when there was no
    // readable request.
    if (req == nullptr || !tokens_.Check(req->uid(), req->token(), now)) {
        sessions_.Close(session, "verification refused for UID " +
                                     std::to_string(req != nullptr ? req->uid() : 0));
        return;
    }
    // An account has at most one pawn: if it is still in the world, away or connected, the session
    // takes it over and no second one is created.
    if (Player* existing = view_.Find(view_.EntityOfAccount(req->uid())); existing != nullptr) {
        TakeOver(session, *existing, *req, now);
        return;
    }
    std::optional<Account> account = store_.Get(req->uid());
    if (!account) {
        sessions_.Close(session, "no account for UID " + std::to_string(req->uid()));
        return;
    }
    Player& player = view_.Create(session, std::move(*account));
    // This resets the count in memory and leaves AdDay as it is; OnAdReward stores the new day
    // with the first reward.
    if (player.account.AdDay != TodayUtc()) {
        player.account.AdRewardTimes = 0;
    }
    // The role has to be applied before SendVerified, which writes the pawn's properties to the
    // client.
    pawns_.ApplyAccountRole(player);
    sessions_.Bind(session, player.entityId);
    tokens_.Hold(player.account.DBID);
    spdlog::info("session {} verified: UID {}, entity {}", session, player.account.DBID,
                 player.entityId);
    SendVerified(player, req->source(), false);
}

void World::TakeOver(SessionId session, Player& player, const ptm::ClientVertifyReq& req,
                     Clock::time_point now) {
    // Read before SetAway and the new session change the player, since the log line below still
    // needs to know which case this was.
    const bool wasAway = player.Away();
    if (wasAway) {
        // Told while the pawn has no session: its own client learns it from the verification.
        SetAway(player, false);
    } else {
        // Unbound first: the old connection's close must not send the pawn away.
        sessions_.Bind(player.session, 0);
        sessions_.Close(player.session, "replaced by a newer connection");
    }
    player.session = session;
    sessions_.Bind(session, player.entityId);
    // Disconnect released the token with an end time; holding it again goes with the pawn having a
    // live session.
    tokens_.Hold(player.account.DBID);
    // Movement checks and refusal flags start afresh, so the new connection does not inherit the
    // time, allowance or refusals of the old one.
    player.lastMove = now;
    player.moveLimit.Reset(player.speed);
    player.refusingMoves = false;
    player.refusingRequests = false;
    spdlog::info("session {} verified: UID {}, entity {} taken {}", session, req.uid(),
                 player.entityId, wasAway ? "back from its grace period" : "from an older session");
    SendVerified(player, req.source(), true);
    if (player.inWorld) {
        view_.SendView(player);
        // The view has just been sent, but the client may still ask to enter. This flag lets
        // OnEnterCell answer one such request with the view again instead of closing the session.
        player.viewResendable = true;
    }
}

// The verification goes out before the properties, so the client knows its entity id by the time
// it gets the data for that entity.
void World::SendVerified(const Player& player, std::uint32_t source, bool resumed) {
    ptm::ClientVertifySucceedRet ret;
    ret.set_source(source);
    ret.set_uid(player.account.DBID);
    ret.set_sourceid(player.entityId);
    ret.set_type(resumed ? kVerifyResumed : 0);
    sessions_.Send(player.session, ptm::Cmd_ClientVertifySucceedRet, ret);

    PropertyWriter writer;
    PawnView::WriteAllProperties(player, writer);
    ptm::MRolePropsSyncClient props;
    props.set_entityid(player.entityId);
    props.set_entitydbid(player.account.DBID);
    props.set_num(writer.Num());
    props.set_data(writer.Data());
    sessions_.Send(player.session, ptm::Cmd_MRolePropsSyncClient, props);
}

void World::OnCheckVersion(Player& player, const Message& msg) {
    const auto* req = DynamicCastToGenerated<ptm::CheckGameVersionReq>(&msg);
    ptm::CheckGameVersionResp resp;
    // A request that cannot be read is treated like a client that is too old. For an accepted
    // version the response goes out with no field set.
    if (req == nullptr || GameVersion::IsOlder(req->version(), settings_.minVersion)) {
        resp.set_errcode(ptm::LowVerClient);
        resp.set_androiddownloadurl(settings_.downloadUrl);
        resp.set_iosdownloadurl(settings_.downloadUrl);
    }
    sessions_.Send(player.session, ptm::Cmd_CheckGameVersionResp, resp);
}

void World::OnSetPlayerName(Player& player, const Message& msg) {
    const auto* req = DynamicCastToGenerated<ptm::SetPlayerNameReq>(&msg);
    // A message of the wrong type becomes an empty name and takes the same path through the
    // validity check, so the client still gets an answer.
    const std::string name = PlayerName::Trim(req != nullptr ? req->playername() : "");
    ptm::ESrvErrCode code = PlayerName::IsValid(name) ? ptm::NoneError : ptm::ErrorNameLen;
    if (code == ptm::NoneError) {
        switch (store_.SetName(player.account.DBID, name)) {
            case AccountStore::NameResult::Ok:
                break;
            case AccountStore::NameResult::Taken:
                code = ptm::NameAlreadyExist;
                break;
            case AccountStore::NameResult::Failed:
                code = ptm::UnkownError;
                break;
        }
    }
    ptm::SetPlayerNameResp resp;
    resp.set_err(code);
    resp.set_playername(name);
    sessions_.Send(player.session, ptm::Cmd_SetPlayerNameResp, resp);
    // The result is sent twice, in the response and as a ServerError, and the second one goes out
    // on success too, with NoneError.
    ptm::ServerError error;
    error.set_errcode(code);
    sessions_.Send(player.session, ptm::Cmd_ServerError, error);
    if (code != ptm::NoneError) {
        return;
    }
    // Reached after the store has accepted the name, so memory and the broadcast do not show a
    // name that was refused. The rank board lists names and has to be rebuilt.
    player.account.Name = name;
    rankBoard_.Invalidate();
    PropertyWriter writer;
    writer.AddString("Name", name);
    relay_.BroadcastProps(player, writer);
}

void World::OnEnterCell(Player& player, Clock::time_point now) {
    // The flag is spent on first use: after a takeover the first enter request resends the view,
    // and a second one closes the session like any repeated entry.
    if (player.inWorld && player.viewResendable) {
        player.viewResendable = false;
        view_.SendView(player);
        return;
    }
    if (player.inWorld) {
        sessions_.Close(player.session, "entered the world twice");
        return;
    }
    view_.Enter(player, now);
}

void World::OnRankBoard(Player& player) {
    ptm::RankBoardResp resp;
    std::uint32_t index = 0;
    for (const Account& account : rankBoard_.Top()) {
        ptm::BoardItem* item = resp.add_items();
        // Positions start at 0 in the order Top returns the accounts.
        item->set_index(index++);
        item->set_playername(account.Name);
        item->set_score(account.Score);
    }
    sessions_.Send(player.session, ptm::Cmd_RankBoardResp, resp);
}

void World::OnAdReward(Player& player) {
    const std::string today = TodayUtc();
    if (player.account.AdDay != today) {
        player.account.AdDay = today;
        player.account.AdRewardTimes = 0;
    }
    ptm::AdRewardResp resp;
    // With a limit of 3 and 2 rewards taken, the store is given 3 and the count in memory follows;
    // the next request finds 3 >= 3 and is refused. Writing the store first means that a failed
    // write leaves the count in memory unraised.
    if (player.account.AdRewardTimes >= settings_.adRewardsPerDay) {
        resp.set_err(ptm::AdRewardLimit);
        sessions_.Send(player.session, ptm::Cmd_AdRewardResp, resp);
        return;
    }
    if (!store_.SetAdRewards(player.account.DBID, today, player.account.AdRewardTimes + 1)) {
        resp.set_err(ptm::UnkownError);
        sessions_.Send(player.session, ptm::Cmd_AdRewardResp, resp);
        return;
    }
    ++player.account.AdRewardTimes;
    sessions_.Send(player.session, ptm::Cmd_AdRewardResp, resp);
    PropertyWriter writer;
    writer.AddUInt32("AdRewardTimes", player.account.AdRewardTimes);
    relay_.BroadcastProps(player, writer);
}

void World::OnDebugAOI(Player& player) {
    ptm::DebugAOIResp resp;
    resp.set_width(static_cast<float>(map_.Width));
    resp.set_hegith(static_cast<float>(map_.Height));
    resp.set_gridwidthnum(view_.Grid().GridWidthNum());
    resp.set_gridheightnum(view_.Grid().GridHeightNum());
    resp.set_aoidist(view_.Grid().AOIDist());
    sessions_.Send(player.session, ptm::Cmd_DebugAOIResp, resp);
}

void World::OnDebugCmd(Player& player, const Message& msg) {
    const auto* req = DynamicCastToGenerated<ptm::DebugCmd>(&msg);
    const std::string cmd = req != nullptr ? req->cmd() : "";
    if (!settings_.dev) {
        spdlog::warn("entity {}: debug command \"{}\" ignored, development mode is off",
                     player.entityId, Printable(cmd));
        return;
    }
    if (cmd == "PlayerTower") {
        // The client's tower command has no effect here; it is only noted.
        spdlog::info("entity {}: PlayerTower", player.entityId);
        return;
    }
    if (cmd != "Role") {
        spdlog::warn("entity {}: unknown debug command \"{}\"", player.entityId, Printable(cmd));
        return;
    }
    // The range test comes before the cast, because a large value would otherwise wrap: 4294967295
    // would be looked up as role -1. A null request cannot get here, since its command is empty
    // and fails the comparison with Role.
    const RoleCfg* role =
        req->val() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
            ? roles_.GetItem(static_cast<std::int32_t>(req->val()))
            : nullptr;
    if (role == nullptr) {
        spdlog::warn("entity {}: debug command Role names no role {}", player.entityId, req->val());
        return;
    }
    Pawns::ApplyRole(player, *role);
    // The store gets the role id that ApplyRole left in the account, and the broadcast carries the
    // values that depend on the role along with it.
    store_.SetRole(player.account.DBID, player.account.RoleID);
    PropertyWriter writer;
    writer.AddUInt32("RoleID", player.account.RoleID);
    writer.AddFloat32("Speed", player.speed);
    writer.AddUInt32("Power", player.power);
    writer.AddUInt32("Count", player.count);
    relay_.BroadcastProps(player, writer);
}
