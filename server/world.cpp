#include "server/world.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <spdlog/spdlog.h>

#include <cmath>
#include <ctime>
#include <limits>

#include "game/network/packet_codec.h"
#include "game/world/rules/cell_rules.h"
#include "game/world/rules/player_name.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "ptm/lobby.pb.h"
#include "server/aoi_record.h"
#include "server/game_version.h"
#include "server/property_writer.h"
#include "server/wire_helpers.h"

namespace {

using google::protobuf::DynamicCastToGenerated;
using google::protobuf::Message;
using WireHelpers::Frame;
using WireHelpers::SetVector;

// Records per EntityAOIS message, so that one crowded view never makes one huge frame.
constexpr std::size_t kRecordsPerMessage = 64;
constexpr int kRankBoardSize = 7;
constexpr std::uint32_t kMapId = 1;

std::string TodayUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// Outside text in a log line: short, and without control characters.
std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 32)) {
        out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
    }
    return out;
}

}  // namespace

World::World(const MapCfg& map, const RoleCfgReader& roles, AccountStore& store,
             WorldSettings settings)
    : map_(map),
      roles_(roles),
      store_(store),
      settings_(std::move(settings)),
      grid_(static_cast<float>(map.Width), static_cast<float>(map.Height), settings_.aoiDist),
      tokens_(settings_.tokenLifetime),
      thingGrid_(static_cast<float>(map.Width), static_cast<float>(map.Height), settings_.aoiDist),
      random_(settings_.seed) {
    for (const BlockItem& item : map_.BlockItem) {
        const Cell cell{item.X, item.Y};
        if (!InMap(cell) || blockAt_.contains(CellKey(cell))) {
            spdlog::warn("map {}: block at {}:{} is off the map or repeated, skipped", kMapId,
                         item.X, item.Y);
            continue;
        }
        Thing block;
        block.kind = ThingKind::Block;
        block.cell = cell;
        block.blockType = item.Type;
        AddThing(block);
    }
    AddBots();
}

std::optional<World::LoginReply> World::Login(std::string_view deviceId, Clock::time_point now) {
    const std::optional<Account> account = store_.FindOrCreate(deviceId);
    if (!account) {
        return std::nullopt;
    }
    return LoginReply{account->DBID, tokens_.Issue(account->DBID, now)};
}

World::SessionId World::Connect(IPlayerLink& link) {
    const SessionId id = nextSession_++;
    sessions_[id].link = &link;
    return id;
}

void World::Disconnect(SessionId session) {
    const auto it = sessions_.find(session);
    if (it == sessions_.end()) {
        return;
    }
    const std::uint64_t entityId = it->second.entityId;
    sessions_.erase(it);
    const auto player = players_.find(entityId);
    if (player == players_.end()) {
        return;
    }
    LeaveWorld(player->second);
    const auto owner = entityOfUid_.find(player->second.account.DBID);
    if (owner != entityOfUid_.end() && owner->second == entityId) {
        entityOfUid_.erase(owner);
    }
    players_.erase(player);
}

void World::OnPacket(SessionId session, const ProtoPacket& packet, Clock::time_point now) {
    const auto it = sessions_.find(session);
    if (it == sessions_.end() || !packet.Msg()) {
        return;
    }
    const int id = packet.Id();
    const Message& msg = *packet.Msg();
    if (it->second.entityId == 0) {
        if (id == ptm::Cmd_ClientVertifyReq) {
            OnVerify(session, it->second, msg, now);
        } else {
            Reject(session, msg.GetTypeName() + " before verification");
        }
        return;
    }
    Player& player = players_.at(it->second.entityId);
    switch (id) {
        case ptm::Cmd_HeartBeat:
            return;
        case ptm::Cmd_CheckGameVersionReq:
            return OnCheckVersion(player, msg);
        case ptm::Cmd_SetPlayerNameReq:
            return OnSetPlayerName(player, msg);
        case ptm::Cmd_EnterCellReq:
            return OnEnterCell(player, now);
        case ptm::Cmd_MoveReq:
            return OnMove(player, msg, now);
        case ptm::Cmd_RankBoardReq:
            return OnRankBoard(player);
        case ptm::Cmd_AdRewardReq:
            return OnAdReward(player);
        case ptm::Cmd_DebugAOIReq:
            return OnDebugAOI(player);
        case ptm::Cmd_DebugCmd:
            return OnDebugCmd(player, msg);
        case ptm::Cmd_DropBoomReq:
            return OnDropBoom(player, now);
        case ptm::Cmd_DetonateBoomReq:
            return OnDetonateBoom(player, msg, now);
        case ptm::Cmd_TouchShieldReq:
            return OnTouchShield(player, msg);
        case ptm::Cmd_ReliveReq:
            return OnRelive(player);
        case ptm::Cmd_TakePropReq:
            return OnTakeProp(player, msg);
        case ptm::Cmd_UseSkillReq:
            return OnUseSkill(player, msg, now);
        default:
            Reject(session,
                   "unexpected message " + msg.GetTypeName() + " (" + std::to_string(id) + ")");
    }
}

void World::Reject(SessionId session, std::string_view why) {
    const auto it = sessions_.find(session);
    if (it == sessions_.end()) {
        return;
    }
    it->second.link->Close(why);
}

void World::OnVerify(SessionId session, Session& state, const Message& msg, Clock::time_point now) {
    const auto* req = DynamicCastToGenerated<ptm::ClientVertifyReq>(&msg);
    if (req == nullptr || !tokens_.Check(req->uid(), req->token(), now)) {
        Reject(session,
               "verification refused for UID " + std::to_string(req != nullptr ? req->uid() : 0));
        return;
    }
    std::optional<Account> account = store_.Get(req->uid());
    if (!account) {
        Reject(session, "no account for UID " + std::to_string(req->uid()));
        return;
    }
    if (const auto previous = entityOfUid_.find(account->DBID); previous != entityOfUid_.end()) {
        Reject(players_.at(previous->second).session, "the account logged in again");
    }
    const std::uint64_t entityId = nextEntityId_++;
    Player& player = players_[entityId];
    player.entityId = entityId;
    player.session = session;
    player.account = std::move(*account);
    if (player.account.AdDay != TodayUtc()) {
        player.account.AdRewardTimes = 0;
    }
    const RoleCfg* role = roles_.GetItem(static_cast<std::int32_t>(player.account.RoleID));
    ApplyRole(player, role != nullptr ? *role : roles_.datas.front());
    state.entityId = entityId;
    entityOfUid_[player.account.DBID] = entityId;
    spdlog::info("session {} verified: UID {}, entity {}", session, player.account.DBID, entityId);

    ptm::ClientVertifySucceedRet ret;
    ret.set_source(req->source());
    ret.set_uid(player.account.DBID);
    ret.set_sourceid(entityId);
    SendTo(player, ptm::Cmd_ClientVertifySucceedRet, ret);

    PropertyWriter writer;
    WriteAllProperties(player, writer);
    ptm::MRolePropsSyncClient props;
    props.set_entityid(entityId);
    props.set_entitydbid(player.account.DBID);
    props.set_num(writer.Num());
    props.set_data(writer.Data());
    SendTo(player, ptm::Cmd_MRolePropsSyncClient, props);
}

void World::OnCheckVersion(Player& player, const Message& msg) {
    const auto* req = DynamicCastToGenerated<ptm::CheckGameVersionReq>(&msg);
    ptm::CheckGameVersionResp resp;
    if (req == nullptr || GameVersion::IsOlder(req->version(), settings_.minVersion)) {
        resp.set_errcode(ptm::LowVerClient);
        resp.set_androiddownloadurl(settings_.downloadUrl);
        resp.set_iosdownloadurl(settings_.downloadUrl);
    }
    SendTo(player, ptm::Cmd_CheckGameVersionResp, resp);
}

void World::OnSetPlayerName(Player& player, const Message& msg) {
    const auto* req = DynamicCastToGenerated<ptm::SetPlayerNameReq>(&msg);
    const std::string name = PlayerName::Trim(req != nullptr ? req->playername() : "");
    ptm::ESrvErrCode code = PlayerName::IsValidLength(name) ? ptm::NoneError : ptm::ErrorNameLen;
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
    SendTo(player, ptm::Cmd_SetPlayerNameResp, resp);
    ptm::ServerError error;
    error.set_errcode(code);
    SendTo(player, ptm::Cmd_ServerError, error);
    if (code != ptm::NoneError) {
        return;
    }
    player.account.Name = name;
    rankBoard_.reset();
    PropertyWriter writer;
    writer.AddString("Name", name);
    BroadcastProps(player, writer);
}

void World::OnEnterCell(Player& player, Clock::time_point now) {
    if (player.inWorld) {
        Reject(player.session, "entered the world twice");
        return;
    }
    const auto [x, z] = ChooseSpawn();
    player.x = x;
    player.z = z;
    player.cell = grid_.CellIndex(x, z);
    player.inWorld = true;
    player.lastMove = now;
    player.moveLimit.Reset(player.speed);
    player.refusingMoves = false;

    ptm::EnterCellOk ok;
    ok.set_entityid(player.entityId);
    ok.set_mapid(kMapId);
    ok.set_mapname(std::to_string(kMapId));
    SetVector(ok.mutable_pos(), x, 0, z);
    ok.mutable_rota();
    SendTo(player, ptm::Cmd_EnterCellOk, ok);

    std::vector<std::string> inView;
    ForEachWatcher(player, [&](Player& other) { inView.push_back(EnterRecord(other)); });
    grid_.ForEachVisibleCell(player.cell, [&](int cell) {
        for (const std::uint64_t id : thingGrid_.Members(cell)) {
            inView.push_back(EnterRecord(things_.at(id)));
        }
    });
    SendAoi(player, inView);
    const std::vector<std::string> self{EnterRecord(player)};
    std::vector<Player*> watchers;
    ForEachWatcher(player, [&](Player& other) { watchers.push_back(&other); });
    grid_.Add(player.entityId, player.cell);
    for (Player* other : watchers) {
        SendAoi(*other, self);
    }
}

void World::OnMove(Player& player, const Message& msg, Clock::time_point now) {
    const auto* req = DynamicCastToGenerated<ptm::MoveReq>(&msg);
    if (req == nullptr || !player.inWorld) {
        Reject(player.session, "move before entering the world");
        return;
    }
    const float seconds = std::chrono::duration<float>(now - player.lastMove).count();
    player.lastMove = now;
    player.moveLimit.Refill(seconds, player.speed);
    const float x = req->pos().x();
    const float z = req->pos().z();
    const auto finite = [](const ptm::PVector3& v) {
        return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
    };
    const char* refusal = nullptr;
    if (player.state != PawnState::Normal) {
        refusal = "the pawn cannot move now";
    } else if (!finite(req->pos()) || !finite(req->rota()) || !finite(req->velocity()) ||
               !std::isfinite(req->timestamp())) {
        refusal = "not a number";
    } else if (!MoveLimit::AllowsVelocity(req->velocity().x(), req->velocity().z(), player.speed)) {
        refusal = "velocity beyond the pawn's speed";
    } else if (!(x >= 0 && z >= 0 && x < static_cast<float>(map_.Width) &&
                 z < static_cast<float>(map_.Height))) {
        refusal = "off the map";
    } else if (!player.moveLimit.TrySpend(std::hypot(x - player.x, z - player.z))) {
        refusal = "faster than the pawn's speed";
    }
    if (refusal != nullptr) {
        if (!player.refusingMoves) {
            spdlog::warn("entity {}: move not relayed, {}", player.entityId, refusal);
            player.refusingMoves = true;
        }
        return;
    }
    player.refusingMoves = false;
    player.rotaY = req->rota().y();
    Relocate(player, x, z);

    ptm::MoveUpdate update;
    update.set_entityid(player.entityId);
    *update.mutable_pos() = req->pos();
    update.mutable_pos()->set_y(0);
    *update.mutable_rota() = req->rota();
    update.set_stoped(req->stoped());
    update.set_timestamp(req->timestamp());
    *update.mutable_velocity() = req->velocity();
    RelayMove(player, update);
}

void World::Relocate(Player& player, float x, float z) {
    player.x = x;
    player.z = z;
    const int oldCell = player.cell;
    const int newCell = grid_.CellIndex(x, z);
    if (newCell == oldCell || !player.inWorld) {
        player.cell = newCell;
        return;
    }
    std::vector<Player*> lost;
    std::vector<Player*> gained;
    std::vector<std::string> records;
    const auto collect = [&](int from, int to, std::vector<Player*>& out, bool entering) {
        grid_.ForEachVisibleCell(from, [&](int cell) {
            if (grid_.Sees(cell, to)) {
                return;
            }
            for (const std::uint64_t id : grid_.Members(cell)) {
                if (id != player.entityId) {
                    out.push_back(&players_.at(id));
                }
            }
            for (const std::uint64_t id : thingGrid_.Members(cell)) {
                records.push_back(entering ? EnterRecord(things_.at(id)) : AoiRecord::Leave(id));
            }
        });
    };
    collect(oldCell, newCell, lost, false);
    collect(newCell, oldCell, gained, true);
    grid_.Remove(player.entityId, oldCell);
    grid_.Add(player.entityId, newCell);
    player.cell = newCell;

    for (const Player* other : lost) {
        records.push_back(AoiRecord::Leave(other->entityId));
    }
    for (const Player* other : gained) {
        records.push_back(EnterRecord(*other));
    }
    SendAoi(player, records);
    const std::vector<std::string> leave{AoiRecord::Leave(player.entityId)};
    for (Player* other : lost) {
        SendAoi(*other, leave);
    }
    const std::vector<std::string> enter{EnterRecord(player)};
    for (Player* other : gained) {
        SendAoi(*other, enter);
    }
}

void World::RelayMove(const Player& player, const ptm::MoveUpdate& update) {
    SendToWatchers(player.cell, player.entityId, Frame(ptm::Cmd_MoveUpdate, update));
}

void World::OnRankBoard(Player& player) {
    ptm::RankBoardResp resp;
    std::uint32_t index = 0;
    for (const Account& account : RankBoard()) {
        ptm::BoardItem* item = resp.add_items();
        item->set_index(index++);
        item->set_playername(account.Name);
        item->set_score(account.Score);
    }
    SendTo(player, ptm::Cmd_RankBoardResp, resp);
}

void World::OnAdReward(Player& player) {
    const std::string today = TodayUtc();
    if (player.account.AdDay != today) {
        player.account.AdDay = today;
        player.account.AdRewardTimes = 0;
    }
    ptm::AdRewardResp resp;
    if (player.account.AdRewardTimes >= settings_.adRewardsPerDay) {
        resp.set_err(ptm::AdRewardLimit);
        SendTo(player, ptm::Cmd_AdRewardResp, resp);
        return;
    }
    if (!store_.SetAdRewards(player.account.DBID, today, player.account.AdRewardTimes + 1)) {
        resp.set_err(ptm::UnkownError);
        SendTo(player, ptm::Cmd_AdRewardResp, resp);
        return;
    }
    ++player.account.AdRewardTimes;
    SendTo(player, ptm::Cmd_AdRewardResp, resp);
    PropertyWriter writer;
    writer.AddUInt32("AdRewardTimes", player.account.AdRewardTimes);
    BroadcastProps(player, writer);
}

void World::OnDebugAOI(Player& player) {
    ptm::DebugAOIResp resp;
    resp.set_width(static_cast<float>(map_.Width));
    resp.set_hegith(static_cast<float>(map_.Height));
    resp.set_gridwidthnum(grid_.GridWidthNum());
    resp.set_gridheightnum(grid_.GridHeightNum());
    resp.set_aoidist(grid_.AOIDist());
    SendTo(player, ptm::Cmd_DebugAOIResp, resp);
}

void World::OnDebugCmd(Player& player, const Message& msg) {
    const auto* req = DynamicCastToGenerated<ptm::DebugCmd>(&msg);
    const std::string cmd = req != nullptr ? req->cmd() : "";
    if (!settings_.dev) {
        spdlog::warn("entity {}: debug command \"{}\" ignored, development mode is off",
                     player.entityId, Printable(cmd));
        return;
    }
    if (cmd != "Role") {
        spdlog::warn("entity {}: unknown debug command \"{}\"", player.entityId, Printable(cmd));
        return;
    }
    const RoleCfg* role =
        req->val() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
            ? roles_.GetItem(static_cast<std::int32_t>(req->val()))
            : nullptr;
    if (role == nullptr) {
        spdlog::warn("entity {}: debug command Role names no role {}", player.entityId, req->val());
        return;
    }
    ApplyRole(player, *role);
    store_.SetRole(player.account.DBID, player.account.RoleID);
    PropertyWriter writer;
    writer.AddUInt32("RoleID", player.account.RoleID);
    writer.AddFloat32("Speed", player.speed);
    writer.AddUInt32("Power", player.power);
    writer.AddUInt32("Count", player.count);
    BroadcastProps(player, writer);
}

void World::ApplyRole(Player& player, const RoleCfg& role) {
    player.account.RoleID = static_cast<std::uint32_t>(role.Id);
    player.speed = static_cast<float>(role.BaseSpeed);
    player.power = static_cast<std::uint32_t>(std::max(0, role.BasePower));
    player.count = static_cast<std::uint32_t>(std::max(0, role.BaseCount));
}

void World::WriteAllProperties(const Player& player, PropertyWriter& writer) const {
    writer.AddString("Name", player.account.Name.empty() ? "nil" : player.account.Name);
    writer.AddUInt32("State", static_cast<std::uint32_t>(player.state));
    writer.AddFloat32("Speed", player.speed);
    writer.AddUInt32("Power", player.power);
    writer.AddUInt32("Count", player.count);
    writer.AddUInt32("RoleID", player.account.RoleID);
    writer.AddUInt32("AdRewardTimes", player.account.AdRewardTimes);
    writer.AddInt8("BuffState", player.buffState);
}

void World::BroadcastProps(const Player& player, const PropertyWriter& writer) {
    ptm::PropsSyncClient sync;
    sync.set_entityid(player.entityId);
    sync.set_num(writer.Num());
    sync.set_data(writer.Data());
    const std::vector<std::uint8_t> frame = Frame(ptm::Cmd_PropsSyncClient, sync);
    SendFrameTo(player, frame);
    if (player.inWorld) {
        ForEachWatcher(player, [&](Player& other) { SendFrameTo(other, frame); });
    }
}

void World::SendTo(const Player& player, int id, const Message& msg) {
    SendFrameTo(player, Frame(id, msg));
}

void World::SendFrameTo(const Player& player, const std::vector<std::uint8_t>& frame) {
    const auto it = sessions_.find(player.session);
    if (it != sessions_.end()) {
        it->second.link->SendFrame(frame);
    }
}

void World::SendAoi(const Player& to, const std::vector<std::string>& records) {
    for (std::size_t start = 0; start < records.size(); start += kRecordsPerMessage) {
        const std::size_t end = std::min(records.size(), start + kRecordsPerMessage);
        ptm::EntityAOIS aois;
        aois.set_num(static_cast<std::uint32_t>(end - start));
        for (std::size_t i = start; i < end; ++i) {
            (*aois.mutable_data())[static_cast<std::int32_t>(i - start)] = records[i];
        }
        SendTo(to, ptm::Cmd_EntityAOIS, aois);
    }
}

std::string World::EnterRecord(const Player& player) const {
    PropertyWriter writer;
    WriteAllProperties(player, writer);
    ptm::EnterAOI entity;
    entity.set_entityid(player.entityId);
    entity.set_entitytype("Player");
    entity.set_propnum(writer.Num());
    entity.set_properties(writer.Data());
    SetVector(entity.mutable_pos(), player.x, 0, player.z);
    SetVector(entity.mutable_rota(), 0, player.rotaY, 0);
    return AoiRecord::Enter(entity);
}

void World::SendToWatchers(int aoiCell, std::uint64_t except,
                           const std::vector<std::uint8_t>& frame) {
    ForEachPlayerSeeing(aoiCell, except, [&](Player& other) { SendFrameTo(other, frame); });
}

void World::LeaveWorld(Player& player) {
    if (!player.inWorld) {
        return;
    }
    grid_.Remove(player.entityId, player.cell);
    player.inWorld = false;
    const std::vector<std::string> leave{AoiRecord::Leave(player.entityId)};
    ForEachWatcher(player, [&](Player& other) { SendAoi(other, leave); });
}

std::pair<float, float> World::ChooseSpawn() {
    const std::vector<SpawnPoint>& points = map_.SpawnPoint;
    const auto centre = [](const SpawnPoint& p) {
        const Cell cell{p.X, p.Y};
        return std::pair{CellRules::CentreX(cell), CellRules::CentreZ(cell)};
    };
    for (std::size_t k = 0; k < points.size(); ++k) {
        const std::size_t index = (nextSpawn_ + k) % points.size();
        const auto [x, z] = centre(points[index]);
        bool taken = false;
        for (const std::uint64_t id : grid_.Members(grid_.CellIndex(x, z))) {
            const Player& other = players_.at(id);
            taken = taken ||
                    CellRules::CellOf(other.x, other.z) == Cell{points[index].X, points[index].Y};
        }
        if (!taken) {
            nextSpawn_ = index + 1;
            return {x, z};
        }
    }
    // Every spawn point is occupied: share them out in turn.
    return centre(points[nextSpawn_++ % points.size()]);
}

const std::vector<Account>& World::RankBoard() {
    if (!rankBoard_) {
        rankBoard_ = store_.TopScores(kRankBoardSize);
    }
    return *rankBoard_;
}
