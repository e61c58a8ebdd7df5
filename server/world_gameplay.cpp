// Bombs, blasts, blocks, props, freezing, touching, relive and skills.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "game/world/rules/blast_walk.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "server/aoi_record.h"
#include "server/property_writer.h"
#include "server/wire_helpers.h"
#include "server/world.h"

namespace {

using google::protobuf::DynamicCastToGenerated;
using google::protobuf::Message;
using WireHelpers::Frame;
using WireHelpers::SetVector;

// Counted from the accepted request, whether or not the skill finds a target.
constexpr auto kSkillCooldown = std::chrono::seconds(15);
// Darts fly 50 units and are gone after 10 s on every client.
constexpr auto kDartLife = std::chrono::seconds(10);
// OnDetonateBoom accepts a bomb exactly this many cells away and refuses the next one.
constexpr std::int32_t kDartCells = 50;
// Centre-to-centre distances, with room for the latency of the requester's view.
constexpr float kTouchReach = 2.0f;
constexpr float kTakeReach = 1.5f;
constexpr float kHatReach = 6.0f;
constexpr std::int32_t kTeleportCells = 3;
constexpr float kSpeedStep = 0.5f;

// The values are role ids: OnUseSkill takes the player's RoleID as the skill number, so
// renumbering roles changes who has which skill.
enum RoleSkill : std::uint32_t { kInvisible = 2, kHat = 3, kTeleport = 4, kDarts = 5 };
enum PropType : std::uint32_t { kPropSpeed = 1, kPropPower = 2, kPropCount = 3 };

// The grid direction of a yaw in degrees, as the client snaps a thrown dart.
Cell StepOfYaw(float y) {
    // Yaw 0 points along +Y of the grid and 90 along +X; 45 still counts as +Y, 46 as +X. Angles
    // are not wrapped, so the caller has to pass 0 to 360: a value outside that range reaches the
    // last return.
    if ((y >= 0 && y <= 45) || (y > 315 && y <= 360)) {
        return {0, 1};
    }
    if (y > 45 && y <= 135) {
        return {1, 0};
    }
    if (y > 135 && y <= 225) {
        return {0, -1};
    }
    return {-1, 0};
}

// OnUseSkill runs this before StepOfYaw, where NaN would fail each comparison and come out as {-1,
// 0}.
bool Finite(const ptm::PVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

}  // namespace

// X takes the upper 32 bits and Y the lower ones, so {1, 2} becomes 4294967298. Y goes through an
// unsigned type because a negative value would otherwise spread its sign bits over X.
std::int64_t World::CellKey(Cell cell) {
    return (static_cast<std::int64_t>(cell.X) << 32) ^ static_cast<std::uint32_t>(cell.Y);
}

bool World::InMap(Cell cell) const {
    return cell.X >= 0 && cell.Y >= 0 && cell.X < map_.Width && cell.Y < map_.Height;
}

// A destroyed block keeps its entry in blockAt_ and things_ so that it can rise again in place.
// Finding an entry is therefore not enough; the flag decides.
bool World::StandingBlockAt(Cell cell) const {
    const auto it = blockAt_.find(CellKey(cell));
    return it != blockAt_.end() && !things_.at(it->second).destroyed;
}

// Props and pawns do not count as obstacles here, bombs do.
bool World::Walkable(Cell cell) const {
    return InMap(cell) && !StandingBlockAt(cell) && !bombAt_.contains(CellKey(cell));
}

std::vector<std::uint64_t> World::PawnsOn(Cell cell) const {
    // The neighbours too: with an area-of-interest side that is not whole, a cell may
    // straddle two of them.
    std::vector<std::uint64_t> found;
    // The coarse grid narrows the search and the exact cell decides. The result is a list of ids,
    // so callers can change the pawns while they go through it.
    grid_.ForEachVisibleCell(grid_.CellIndex(CellRules::CentreX(cell), CellRules::CentreZ(cell)),
                             [&](int aoiCell) {
                                 for (const std::uint64_t id : grid_.Members(aoiCell)) {
                                     const Player& player = players_.at(id);
                                     if (CellRules::CellOf(player.x, player.z) == cell) {
                                         found.push_back(id);
                                     }
                                 }
                             });
    return found;
}

// Registers the thing under its id, in the index of its kind and in the grid before watchers are
// told. The index holds one id per cell and a second thing of the same kind would replace the
// first, so callers check beforehand: DropBomb through Walkable, DestroyBlock through propAt_.
World::Thing& World::AddThing(Thing thing) {
    thing.entityId = nextEntityId_++;
    thing.aoiCell =
        thingGrid_.CellIndex(CellRules::CentreX(thing.cell), CellRules::CentreZ(thing.cell));
    const std::int64_t key = CellKey(thing.cell);
    switch (thing.kind) {
        case ThingKind::Block:
            blockAt_[key] = thing.entityId;
            break;
        case ThingKind::Bomb:
            bombAt_[key] = thing.entityId;
            break;
        case ThingKind::Prop:
            propAt_[key] = thing.entityId;
            break;
    }
    thingGrid_.Add(thing.entityId, thing.aoiCell);
    Thing& added = things_[thing.entityId] = thing;
    const std::vector<std::string> enter{EnterRecord(added)};
    ForEachPlayerSeeing(added.aoiCell, 0, [&](Player& other) { SendAoi(other, enter); });
    return added;
}

void World::RemoveThing(std::uint64_t id) {
    const auto it = things_.find(id);
    if (it == things_.end()) {
        return;
    }
    // Copied because the erase below ends the life of the entry, while its kind, cell and grid
    // position are still needed to clear the indexes and tell the watchers. An unknown id is
    // ignored, so removing twice does no harm.
    const Thing thing = it->second;
    things_.erase(it);
    thingGrid_.Remove(id, thing.aoiCell);
    (thing.kind == ThingKind::Bomb   ? bombAt_
     : thing.kind == ThingKind::Prop ? propAt_
                                     : blockAt_)
        .erase(CellKey(thing.cell));
    const std::vector<std::string> leave{AoiRecord::Leave(id)};
    ForEachPlayerSeeing(thing.aoiCell, 0, [&](Player& other) { SendAoi(other, leave); });
}

std::string World::EnterRecord(const Thing& thing) const {
    PropertyWriter writer;
    ptm::EnterAOI entity;
    switch (thing.kind) {
        case ThingKind::Block:
            entity.set_entitytype("BlockEntity");
            writer.AddUInt32("BlockType", static_cast<std::uint32_t>(thing.blockType));
            // State carries the destroyed flag, so a player who arrives after the blast sees the
            // block as fallen. Tick and DestroyBlock send the same 0 and 1 when it changes.
            writer.AddUInt32("State", thing.destroyed ? 1 : 0);
            break;
        case ThingKind::Bomb:
            entity.set_entitytype("BombEntity");
            writer.AddUInt32("Power", thing.power);
            writer.AddUInt32("BoomType", 0);
            writer.AddUInt64("Owner", thing.owner);
            break;
        case ThingKind::Prop:
            entity.set_entitytype("PropEntity");
            writer.AddUInt32("PropType", thing.propType);
            break;
    }
    entity.set_entityid(thing.entityId);
    entity.set_propnum(writer.Num());
    entity.set_properties(writer.Data());
    SetVector(entity.mutable_pos(), CellRules::CentreX(thing.cell), 0,
              CellRules::CentreZ(thing.cell));
    // Marks the rotation as present with zero components; without this call the field would be
    // missing from the record.
    entity.mutable_rota();
    return AoiRecord::Enter(entity);
}

void World::BroadcastThing(const Thing& thing, const PropertyWriter& writer) {
    ptm::PropsSyncClient sync;
    sync.set_entityid(thing.entityId);
    sync.set_num(writer.Num());
    sync.set_data(writer.Data());
    SendToWatchers(thing.aoiCell, 0, Frame(ptm::Cmd_PropsSyncClient, sync));
}

// --- bombs ----------------------------------------------------------------------------------

void World::OnDropBoom(Player& player, Clock::time_point now) {
    if (!player.inWorld) {
        Reject(player.session, "bomb before entering the world");
        return;
    }
    if (!DropBomb(player, now)) {
        spdlog::debug("entity {}: bomb refused", player.entityId);
    }
}

// Shared by the client request and the bots. The bomb lands on the cell under the pawn, and
// Walkable also refuses a cell that already holds one. With a count of 2, a third bomb is refused
// until Explode lowers liveBombs again.
bool World::DropBomb(Player& player, Clock::time_point now) {
    const Cell cell = CellRules::CellOf(player.x, player.z);
    if (player.state != PawnState::Normal || player.liveBombs >= player.count || !Walkable(cell)) {
        return false;
    }
    Thing bomb;
    bomb.kind = ThingKind::Bomb;
    bomb.cell = cell;
    // The power is fixed at the drop; a prop picked up later does not strengthen bombs already
    // lying.
    bomb.power = player.power;
    bomb.owner = player.entityId;
    bomb.fuseAt = now + settings_.fuse;
    AddThing(bomb);
    ++player.liveBombs;
    return true;
}

void World::OnDetonateBoom(Player& player, const Message& msg, Clock::time_point now) {
    const auto* req = DynamicCastToGenerated<ptm::DetonateBoomReq>(&msg);
    // A message of the wrong type is treated as an unknown bomb.
    const auto it = req != nullptr ? things_.find(req->boomentityid()) : things_.end();
    if (it == things_.end() || it->second.kind != ThingKind::Bomb) {
        spdlog::debug("entity {}: detonation of an unknown bomb", player.entityId);
        return;
    }
    // Only the requester's own darts, still in flight, on the line they were thrown along.
    const Cell at = it->second.cell;
    const Cell rel{at.X - player.dartsFrom.X, at.Y - player.dartsFrom.Y};
    // Dot product for the distance along the throw, cross product for the offset from its line.
    // Darts thrown from {5, 5} with step {1, 0} reach a bomb at {9, 5}: along is 4 and the cross
    // product 0. At {9, 6} the cross product is -1, and at {3, 5} along is -2, so both are
    // refused.
    const std::int32_t along = rel.X * player.dartsStep.X + rel.Y * player.dartsStep.Y;
    const bool onLine = rel.X * player.dartsStep.Y - rel.Y * player.dartsStep.X == 0;
    if (!player.inWorld || now >= player.dartsUntil || !onLine || along < 0 || along > kDartCells) {
        WarnRefused(player,
                    "entity {}: detonation of bomb {} refused, no darts of its own could hit it",
                    player.entityId, it->first);
        return;
    }
    player.refusingRequests = false;
    // The id is passed by value, which matters because Explode removes the entry that the iterator
    // points to.
    Explode(it->first, now);
}

// Chain reactions run through a queue instead of recursion. Two blasts may queue the same bomb; it
// is gone from things_ after the first turn and the second is skipped. Blocks felled earlier in
// the chain no longer stop later blasts, because the walk looks at the destroyed flag.
void World::Explode(std::uint64_t bombId, Clock::time_point now) {
    std::deque<std::uint64_t> pending{bombId};
    while (!pending.empty()) {
        const auto it = things_.find(pending.front());
        pending.pop_front();
        if (it == things_.end() || it->second.kind != ThingKind::Bomb) {
            continue;
        }
        const Thing bomb = it->second;
        // The leave record goes first: the client draws the blast from its grid when the
        // bomb leaves, before it hears which blocks fell.
        RemoveThing(bomb.entityId);
        // The owner may have left the world before the bomb went off. The test against zero keeps
        // the counter from dropping below it.
        if (const auto owner = players_.find(bomb.owner);
            owner != players_.end() && owner->second.liveBombs > 0) {
            --owner->second.liveBombs;
        }
        const BlastWalk::Result blast =
            BlastWalk::Walk(bomb.cell, static_cast<std::int32_t>(bomb.power),
                            [this](Cell cell) { return !InMap(cell) || StandingBlockAt(cell); });
        // A blast also stops at the edge of the map, hence the lookup before the block is used.
        // Blocks of type 0 stop the blast but stay standing.
        for (const Cell& cell : blast.stoppedAt) {
            const auto block = blockAt_.find(CellKey(cell));
            if (block != blockAt_.end()) {
                Thing& thing = things_.at(block->second);
                if (thing.blockType != 0) {
                    DestroyBlock(thing, now);
                }
            }
        }
        for (const Cell& cell : blast.cells) {
            if (const auto other = bombAt_.find(CellKey(cell)); other != bombAt_.end()) {
                pending.push_back(other->second);
            }
            const std::vector<std::uint64_t> caught = PawnsOn(cell);
            for (const std::uint64_t id : caught) {
                // A pawn that is already frozen keeps its thaw time, however many blasts of the
                // chain reach it, and a dead one is left alone.
                if (Player& pawn = players_.at(id); pawn.state == PawnState::Normal) {
                    Freeze(pawn, now);
                }
            }
        }
    }
}

void World::DestroyBlock(Thing& block, Clock::time_point now) {
    // The block stays registered and is merely flagged. respawnAt is the earliest moment it can
    // rise; Tick goes through destroyedBlocks_ and waits longer while the cell is occupied.
    block.destroyed = true;
    block.respawnAt = now + settings_.blockRespawn;
    destroyedBlocks_.push_back(block.entityId);
    PropertyWriter writer;
    writer.AddUInt32("State", 1);
    BroadcastThing(block, writer);
    // The chance has to lie between 0 and 1. It is drawn before the cell is checked, so a fallen
    // block uses up a draw even where a prop already lies.
    if (std::bernoulli_distribution(settings_.propDropChance)(random_) &&
        !propAt_.contains(CellKey(block.cell))) {
        Thing prop;
        prop.kind = ThingKind::Prop;
        prop.cell = block.cell;
        // Both ends are included, so this gives one of the three prop types with equal chance.
        prop.propType =
            std::uniform_int_distribution<std::uint32_t>(kPropSpeed, kPropCount)(random_);
        AddThing(prop);
    }
}

// --- pawn states ----------------------------------------------------------------------------

void World::SetPawnState(Player& player, PawnState state) {
    player.state = state;
    PropertyWriter writer;
    writer.AddUInt32("State", static_cast<std::uint32_t>(state));
    BroadcastProps(player, writer);
}

void World::Freeze(Player& player, Clock::time_point now) {
    player.thawAt = now + settings_.thaw;
    SetPawnState(player, PawnState::Frozen);
}

void World::OnTouchShield(Player& player, const Message& msg) {
    const auto* req = DynamicCastToGenerated<ptm::TouchShieldReq>(&msg);
    const auto target = req != nullptr ? players_.find(req->targetentityid()) : players_.end();
    if (target == players_.end() || !TouchShield(player, target->second)) {
        spdlog::debug("entity {}: touch refused", player.entityId);
    }
}

// Shared by client requests and bots. A distance of exactly kTouchReach is still accepted. The
// target has to be frozen and the toucher normal, so one freeze can be scored once: the target is
// dead afterwards and fails the test.
bool World::TouchShield(Player& player, Player& target) {
    if (&player == &target || !player.inWorld || !target.inWorld ||
        player.state != PawnState::Normal || target.state != PawnState::Frozen ||
        std::hypot(target.x - player.x, target.z - player.z) > kTouchReach) {
        return false;
    }
    SetPawnState(target, PawnState::Dead);
    ++player.account.Score;
    store_.AddScore(player.account.DBID, 1);
    // Drops the cached board, since the score it shows has just changed.
    rankBoard_.reset();
    return true;
}

void World::OnRelive(Player& player) {
    if (!player.inWorld || player.state != PawnState::Dead) {
        WarnRefused(player, "entity {}: relive refused, the pawn is not dead", player.entityId);
        return;
    }
    player.refusingRequests = false;
    Relive(player);
}

// Restores the pawn with its role's values and moves it to a spawn point. Callers check that it is
// dead.
void World::Relive(Player& player) {
    const RoleCfg* role = roles_.GetItem(static_cast<std::int32_t>(player.account.RoleID));
    // The fallback needs at least one row in the role table.
    ApplyRole(player, role != nullptr ? *role : roles_.datas.front());
    // Set without a broadcast, so that nobody hears of the new state ahead of the relive message
    // below.
    player.state = PawnState::Normal;
    player.moveLimit.Reset(player.speed);
    player.refusingMoves = false;
    const auto [x, z] = ChooseSpawn();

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
    // Both frames are built once and then sent to all receivers.
    const std::vector<std::uint8_t> reliveFrame = Frame(ptm::Cmd_ReliveResp, resp);
    const std::vector<std::uint8_t> propsFrame = Frame(ptm::Cmd_PropsSyncClient, sync);
    // Those who saw the death hear of the relive before the pawn leaves their view; those
    // around the spawn point hear of it after it came into theirs.
    std::vector<std::uint64_t> told;
    // A player who can see both the place of death and the spawn point comes up in both passes;
    // the list makes sure the frames go out to that player once.
    const auto tell = [&](Player& other) {
        if (std::find(told.begin(), told.end(), other.entityId) == told.end()) {
            told.push_back(other.entityId);
            SendFrameTo(other, reliveFrame);
            SendFrameTo(other, propsFrame);
        }
    };
    tell(player);
    ForEachWatcher(player, tell);
    // Has to stay between the two passes: the first reaches those around the old position, the
    // second those around the new one.
    Relocate(player, x, z);
    ForEachWatcher(player, tell);
}

// --- props ----------------------------------------------------------------------------------

void World::OnTakeProp(Player& player, const Message& msg) {
    const auto* req = DynamicCastToGenerated<ptm::TakePropReq>(&msg);
    const auto it = req != nullptr ? things_.find(req->propentityid()) : things_.end();
    if (it == things_.end() || it->second.kind != ThingKind::Prop || !player.inWorld ||
        player.state != PawnState::Normal ||
        std::hypot(CellRules::CentreX(it->second.cell) - player.x,
                   CellRules::CentreZ(it->second.cell) - player.z) > kTakeReach) {
        spdlog::debug("entity {}: prop refused", player.entityId);
        return;
    }
    const RoleCfg* role = roles_.GetItem(static_cast<std::int32_t>(player.account.RoleID));
    // Saved before the removal, which invalidates the iterator.
    const std::uint32_t propType = it->second.propType;
    // From here the prop is used up, even if the pawn is already at its maximum; in that case
    // nothing is written and no update goes out.
    RemoveThing(it->first);
    if (role == nullptr) {
        return;
    }
    PropertyWriter writer;
    if (propType == kPropSpeed) {
        // The last step is cut to fit: 4.8 with a maximum of 5 becomes 5, not 5.3. The comparison
        // below keeps a pawn that is already faster than the maximum from being slowed down.
        const float speed = std::min(player.speed + kSpeedStep, static_cast<float>(role->MaxSpeed));
        if (speed > player.speed) {
            player.speed = speed;
            writer.AddFloat32("Speed", speed);
        }
    } else {
        const bool power = propType == kPropPower;
        std::uint32_t& value = power ? player.power : player.count;
        // A negative maximum in the table counts as 0. Cast directly, -1 would become 4294967295
        // and lift the cap.
        const auto max =
            static_cast<std::uint32_t>(std::max(0, power ? role->MaxPower : role->MaxCount));
        if (value < max) {
            ++value;
            writer.AddUInt32(power ? "Power" : "Count", value);
        }
    }
    if (writer.Num() > 0) {
        BroadcastProps(player, writer);
    }
}

// --- skills ---------------------------------------------------------------------------------

World::Player* World::NearestPawn(const Player& from, float reach, PawnState state) {
    Player* nearest = nullptr;
    // Starts as the limit and shrinks with each match: with a reach of 6 and pawns at 5, 3 and 4,
    // it goes to 5, then 3, and the last one is passed over. A pawn exactly at the reach still
    // counts.
    float best = reach;
    ForEachWatcher(from, [&](Player& other) {
        const float d = std::hypot(other.x - from.x, other.z - from.z);
        if (other.state == state && d <= best) {
            best = d;
            nearest = &other;
        }
    });
    return nearest;
}

void World::OnUseSkill(Player& player, const Message& msg, Clock::time_point now) {
    const auto* req = DynamicCastToGenerated<ptm::UseSkillReq>(&msg);
    if (req == nullptr || !player.inWorld || player.state != PawnState::Normal ||
        !Finite(req->direction())) {
        WarnRefused(player, "entity {}: skill refused, the pawn cannot use it now",
                    player.entityId);
        return;
    }
    // The refusals above and below leave skillReadyAt alone, so a rejected request costs no
    // cooldown.
    if (now < player.skillReadyAt) {
        WarnRefused(player, "entity {}: skill refused, still cooling down", player.entityId);
        return;
    }
    const std::uint32_t skill = player.account.RoleID;
    if (skill < kInvisible || skill > kDarts) {
        WarnRefused(player, "entity {}: role {} has no skill", player.entityId, skill);
        return;
    }
    player.refusingRequests = false;
    player.skillReadyAt = now + kSkillCooldown;
    ptm::UseSkillResp resp;
    resp.set_spellerentityid(player.entityId);
    *resp.mutable_direction() = req->direction();
    // Keeps the target position present in the response, at zero, for skills that do not set one.
    resp.mutable_targetpos();
    const Cell here = CellRules::CellOf(player.x, player.z);
    const Cell step = StepOfYaw(req->direction().y());
    Player* hatTarget = nullptr;
    if (skill == kHat) {
        hatTarget = NearestPawn(player, kHatReach, PawnState::Normal);
        if (hatTarget != nullptr) {
            resp.set_targetentityid(hatTarget->entityId);
        }
    } else if (skill == kTeleport) {
        // Tries the farthest cell first. From {4, 4} with step {1, 0} that is {7, 4}, then {6, 4},
        // then {5, 4}. The cells in between are not tested, so the pawn can pass over a block; if
        // none is free it stays where it is.
        for (std::int32_t k = kTeleportCells; k >= 1; --k) {
            const Cell cell{here.X + step.X * k, here.Y + step.Y * k};
            if (Walkable(cell)) {
                const float x = CellRules::CentreX(cell);
                const float z = CellRules::CentreZ(cell);
                SetVector(resp.mutable_targetpos(), x, 0, z);
                Relocate(player, x, z);
                player.moveLimit.Reset(player.speed);
                break;
            }
        }
    } else if (skill == kDarts) {
        SetVector(resp.mutable_targetpos(), player.x, 0, player.z);
        // These three fields are what OnDetonateBoom later checks a hit against. A new throw
        // replaces the previous one.
        player.dartsFrom = here;
        player.dartsStep = step;
        player.dartsUntil = now + kDartLife;
    }
    const std::vector<std::uint8_t> frame = Frame(ptm::Cmd_UseSkillResp, resp);
    SendFrameTo(player, frame);
    SendToWatchers(player.cell, player.entityId, frame);
    // The hat is thrown before the target shows its shield.
    if (hatTarget != nullptr) {
        Freeze(*hatTarget, now);
    }
}

// --- time -----------------------------------------------------------------------------------

void World::Tick(Clock::time_point now) {
    tokens_.DropExpired(now);
    // Collected first, because Explode removes entries from bombAt_ while it works.
    std::vector<std::uint64_t> due;
    for (const auto& [key, id] : bombAt_) {
        if (things_.at(id).fuseAt <= now) {
            due.push_back(id);
        }
    }
    // Ids rise as things are added, so sorting makes bombs that are due together go off in the
    // order they were dropped, whatever order the container gives.
    std::sort(due.begin(), due.end());
    for (const std::uint64_t id : due) {
        // An earlier bomb in the list may have set this one off already; Explode ignores ids that
        // no longer exist.
        Explode(id, now);
    }
    for (auto& [id, player] : players_) {
        if (player.state == PawnState::Frozen && player.thawAt <= now) {
            SetPawnState(player, PawnState::Normal);
            // The move limit and the last move start afresh, so the time spent frozen is not
            // counted as time for moving.
            player.moveLimit.Reset(player.speed);
            player.lastMove = now;
        }
    }
    // The predicate also does the work: it raises the block and returns true to take it off the
    // list. A block whose cell holds a pawn, bomb or prop stays listed and is tried again on the
    // next tick, so nothing gets enclosed.
    std::erase_if(destroyedBlocks_, [&](std::uint64_t id) {
        Thing& block = things_.at(id);
        const std::int64_t key = CellKey(block.cell);
        if (block.respawnAt > now || !PawnsOn(block.cell).empty() || bombAt_.contains(key) ||
            propAt_.contains(key)) {
            return false;
        }
        block.destroyed = false;
        PropertyWriter writer;
        writer.AddUInt32("State", 0);
        BroadcastThing(block, writer);
        return true;
    });
    // Bots come last and decide on the bombs, pawn states and blocks as this tick left them.
    for (auto& [id, mind] : bots_) {
        ThinkBot(players_.at(id), mind, now);
    }
}

// --- bots -----------------------------------------------------------------------------------

namespace {

constexpr auto kBotReliveDelay = std::chrono::seconds(3);
// How far a bot looks for a cell that no bomb can reach.
constexpr int kBotEscapeSteps = 8;
// The order of the directions settles ties in StepToSafety, which returns the first safe cell it
// meets.
constexpr Cell kSteps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

}  // namespace

// epoch_ is the zero point for the timestamps in the bots' move updates, so it has to be set
// before they act.
void World::AddBots() {
    epoch_ = Clock::now();
    for (std::uint32_t i = 1; i <= settings_.bots; ++i) {
        // The device id is the prefix and a running number, so bot 1 finds the same account again
        // each time.
        std::optional<Account> account =
            store_.FindOrCreate(std::string(kBotDevicePrefix) + std::to_string(i));
        if (!account) {
            spdlog::error("bots: no account for bot {}", i);
            // A store failure ends the loop; the bots added before it stay in the world.
            return;
        }
        if (account->Name.empty()) {
            const std::string name = "Bot" + std::to_string(i);
            if (store_.SetName(account->DBID, name) == AccountStore::NameResult::Ok) {
                account->Name = name;
            }
        }
        const std::uint64_t entityId = nextEntityId_++;
        Player& bot = players_[entityId];
        bot.entityId = entityId;
        bot.account = std::move(*account);
        const RoleCfg* role = roles_.GetItem(static_cast<std::int32_t>(bot.account.RoleID));
        // The role comes before OnEnterCell, so the bot is complete when it enters.
        ApplyRole(bot, role != nullptr ? *role : roles_.datas.front());
        entityOfUid_[bot.account.DBID] = entityId;
        OnEnterCell(bot, epoch_);
        // Gives the first ThinkBot call a real starting time to measure from.
        bots_[entityId].lastStep = epoch_;
    }
}

// Deliberately cautious: it looks at row and column distance and ignores blocks that would stop
// the blast, as well as the time left on the fuse. A bomb of power 2 at {5, 5} endangers {7, 5}
// but not {8, 5}.
bool World::InDanger(Cell cell) const {
    for (const auto& [key, id] : bombAt_) {
        const Thing& bomb = things_.at(id);
        const auto reach = static_cast<std::int32_t>(bomb.power);
        if ((bomb.cell.X == cell.X && std::abs(bomb.cell.Y - cell.Y) <= reach) ||
            (bomb.cell.Y == cell.Y && std::abs(bomb.cell.X - cell.X) <= reach)) {
            return true;
        }
    }
    return false;
}

std::optional<Cell> World::StepToSafety(Cell from) const {
    // Breadth first over walkable cells, remembering the first step of each path.
    std::unordered_map<std::int64_t, Cell> firstStep{{CellKey(from), from}};
    std::vector<Cell> frontier{from};
    for (int depth = 0; depth < kBotEscapeSteps && !frontier.empty(); ++depth) {
        std::vector<Cell> next;
        for (const Cell& cell : frontier) {
            for (const Cell& step : kSteps) {
                const Cell to{cell.X + step.X, cell.Y + step.Y};
                if (!Walkable(to) || firstStep.contains(CellKey(to))) {
                    continue;
                }
                // Carries the first step along the path. With a bomb of power 1 under a bot at {0,
                // 0} on open ground, {1, 0} is still in danger; from there {2, 0} is out of reach,
                // and the result is {1, 0}, the step to take now.
                const Cell first = depth == 0 ? to : firstStep.at(CellKey(cell));
                if (!InDanger(to)) {
                    return first;
                }
                firstStep.emplace(CellKey(to), first);
                next.push_back(to);
            }
        }
        frontier = std::move(next);
    }
    // No safe cell within kBotEscapeSteps steps, or no way out at all; the bot then stays put and
    // tries again on its next turn.
    return std::nullopt;
}

void World::ThinkBot(Player& bot, BotMind& mind, Clock::time_point now) {
    // Caps the step after a stall: at speed 5, a gap of one second moves the bot 1 unit instead of
    // 5.
    const float seconds = std::min(0.2f, std::chrono::duration<float>(now - mind.lastStep).count());
    mind.lastStep = now;
    if (bot.state == PawnState::Dead) {
        // A default time point means that no relive is scheduled. The first pass after death sets
        // the time, a later one relives, and replacing the whole mind clears it for the next death
        // along with the old target.
        if (mind.reliveAt == Clock::time_point()) {
            mind.reliveAt = now + kBotReliveDelay;
        } else if (now >= mind.reliveAt) {
            mind = BotMind{};
            mind.lastStep = now;
            Relive(bot);
        }
        return;
    }
    if (bot.state == PawnState::Frozen) {
        // The walk is given up, so after thawing the bot decides anew from where it stands.
        mind.walking = false;
        return;
    }
    if (mind.walking) {
        const float tx = CellRules::CentreX(mind.target);
        const float tz = CellRules::CentreZ(mind.target);
        const float dx = tx - bot.x;
        const float dz = tz - bot.z;
        const float distance = std::hypot(dx, dz);
        const float travel = bot.speed * seconds;
        const bool arrived = distance <= travel;
        // At speed 5 over 0.1 s the bot covers 0.5, so with 1 unit to go t is 0.5. On arrival t is
        // 1, which puts it at the centre without overshooting, and a distance of zero is not
        // divided by.
        const float t = arrived || distance <= 0 ? 1.0f : travel / distance;
        Relocate(bot, bot.x + dx * t, bot.z + dz * t);
        // The arguments are swapped on purpose so that yaw 0 faces +Z and 90 faces +X, as
        // StepOfYaw expects. Adding 360 before the remainder turns -90 into 270.
        const float yaw = std::fmod(std::atan2(dx, dz) * 57.29578f + 360.0f, 360.0f);
        bot.rotaY = yaw;
        ptm::MoveUpdate update;
        update.set_entityid(bot.entityId);
        SetVector(update.mutable_pos(), bot.x, 0, bot.z);
        SetVector(update.mutable_rota(), 0, yaw, 0);
        update.set_stoped(arrived);
        update.set_timestamp(std::chrono::duration<float>(now - epoch_).count());
        if (!arrived && distance > 0) {
            SetVector(update.mutable_velocity(), dx / distance * bot.speed, 0,
                      dz / distance * bot.speed);
        } else {
            update.mutable_velocity();
        }
        RelayMove(bot, update);
        if (!arrived) {
            // A step is walked to its end before anything new is considered, so danger is judged
            // between steps.
            return;
        }
        mind.walking = false;
    }
    const Cell here = CellRules::CellOf(bot.x, bot.z);
    const auto walkTo = [&](Cell to) {
        mind.previous = here;
        mind.target = to;
        mind.walking = true;
    };
    if (InDanger(here)) {
        if (const std::optional<Cell> step = StepToSafety(here)) {
            walkTo(*step);
        }
        // While in danger the bot does nothing but flee; with no way out it waits here without
        // dropping another bomb.
        return;
    }
    if (Player* frozen = NearestPawn(bot, kTouchReach, PawnState::Frozen)) {
        TouchShield(bot, *frozen);
    }
    std::vector<Cell> open;
    bool besideBlock = false;
    for (const Cell& step : kSteps) {
        const Cell to{here.X + step.X, here.Y + step.Y};
        const auto block = blockAt_.find(CellKey(to));
        // Blocks of type 0 do not count, since a blast does not fell them and a bomb beside them
        // would be wasted.
        besideBlock = besideBlock || (block != blockAt_.end() && StandingBlockAt(to) &&
                                      things_.at(block->second).blockType != 0);
        if (Walkable(to) && !InDanger(to)) {
            open.push_back(to);
        }
    }
    // DropBomb comes last in the condition because it acts: the bomb is placed when there is a
    // block to hit and a free neighbour to leave by. StepToSafety then already sees the new bomb.
    // If the bot has no bomb left, it wanders on instead.
    if (besideBlock && !open.empty() && DropBomb(bot, now)) {
        if (const std::optional<Cell> step = StepToSafety(here)) {
            walkTo(*step);
        }
        return;
    }
    // Keeps the bot from walking back and forth, yet in a dead end the way back is the one choice
    // and stays allowed.
    if (open.size() > 1) {
        std::erase(open, mind.previous);
    }
    if (!open.empty()) {
        // Both bounds are included, hence size minus one; the list must not be empty, as the
        // subtraction would wrap.
        walkTo(open[std::uniform_int_distribution<std::size_t>(0, open.size() - 1)(random_)]);
    }
}
