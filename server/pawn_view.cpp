/*
 * Keeps each player's place on the grid in step with the enter and leave records its neighbours
 * are sent. A player is created off the grid; Enter puts it on, Relocate moves it, Leave takes it
 * off, and Erase leaves first and then drops the entry. Player::cell must name the cell that holds
 * the pawn on the grid, because removal and the search for watchers both start from it. Ids read
 * from the grid are looked up with at(), so an id must be off the grid before its player is
 * erased.
 */
#include "server/pawn_view.h"

#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "server/aoi_record.h"
#include "server/property_writer.h"
#include "server/wire_helpers.h"
#include "server/world_constants.h"

PawnView::PawnView(const MapCfg& map, float aoiDist, EntityIds& ids, Sessions& sessions,
                   const Things& things)
    : map_(map),
      ids_(ids),
      sessions_(sessions),
      things_(things),
      grid_(static_cast<float>(map.Width), static_cast<float>(map.Height), aoiDist) {}

Player& PawnView::Create(std::uint64_t session, Account account) {
    const std::uint64_t entityId = ids_.Next();
    // The map keeps its elements in place when it grows, so this reference stays valid until the
    // player is erased.
    Player& player = players_[entityId];
    player.entityId = entityId;
    player.session = session;
    player.account = std::move(account);
    // A second player of the same account takes over this entry; the older one can then be found
    // by entity id alone.
    entityOfUid_[player.account.DBID] = entityId;
    return player;
}

void PawnView::Erase(std::uint64_t entityId) {
    const auto player = players_.find(entityId);
    if (player == players_.end()) {
        return;
    }
    // Must come before the entry is erased: it reads the player's cell and id to take it off the
    // grid and tell the watchers.
    Leave(player->second);
    const auto owner = entityOfUid_.find(player->second.account.DBID);
    // The account may have a newer player by now, whose entry must survive the end of the older
    // one.
    if (owner != entityOfUid_.end() && owner->second == entityId) {
        entityOfUid_.erase(owner);
    }
    players_.erase(player);
}

Player* PawnView::Find(std::uint64_t entityId) {
    const auto it = players_.find(entityId);
    return it != players_.end() ? &it->second : nullptr;
}

std::uint64_t PawnView::EntityOfAccount(std::uint64_t uid) const {
    const auto it = entityOfUid_.find(uid);
    return it != entityOfUid_.end() ? it->second : 0;
}

void PawnView::Enter(Player& player, Clock::time_point now) {
    const auto [x, z] = ChooseSpawn();
    player.x = x;
    player.z = z;
    player.cell = grid_.CellIndex(x, z);
    player.inWorld = true;
    // OnMove credits the time since lastMove, so it starts here and the wait before entering earns
    // no distance.
    player.lastMove = now;
    player.moveLimit.Reset(player.speed);
    player.refusingMoves = false;
    // The client gets EnterCellOk and its surroundings before the others are told of the pawn.
    SendView(player);
    const std::vector<std::string> self{EnterRecord(player)};
    std::vector<Player*> watchers;
    ForEachWatcher(player, [&](Player& other) { watchers.push_back(&other); });
    grid_.Add(player.entityId, player.cell);
    for (const Player* other : watchers) {
        sessions_.SendAoi(other->session, self);
    }
}

void PawnView::SendView(const Player& player) {
    ptm::EnterCellOk ok;
    ok.set_entityid(player.entityId);
    ok.set_mapid(kMapId);
    ok.set_mapname(std::to_string(kMapId));
    WireHelpers::SetVector(ok.mutable_pos(), player.x, 0, player.z);
    WireHelpers::SetVector(ok.mutable_rota(), 0, player.rotaY, 0);
    sessions_.Send(player.session, ptm::Cmd_EnterCellOk, ok);

    std::vector<std::string> inView;
    ForEachWatcher(player, [&](Player& other) { inView.push_back(EnterRecord(other)); });
    // The pawn's cell index is used on the grid of things as well, so both grids must divide the
    // map in the same way.
    grid_.ForEachVisibleCell(player.cell, [&](int cell) {
        for (const std::uint64_t id : things_.Grid().Members(cell)) {
            inView.push_back(things_.EnterRecord(things_.At(id)));
        }
    });
    sessions_.SendAoi(player.session, inView);
}

void PawnView::Leave(Player& player) {
    if (!player.inWorld) {
        return;
    }
    // The cell field keeps its value after the removal, so the watchers around it can still be
    // found below. Clearing inWorld makes a second call do nothing.
    grid_.Remove(player.entityId, player.cell);
    player.inWorld = false;
    const std::vector<std::string> leave{AoiRecord::Leave(player.entityId)};
    ForEachWatcher(player, [&](const Player& other) { sessions_.SendAoi(other.session, leave); });
}

void PawnView::Relocate(Player& player, float x, float z) {
    player.x = x;
    player.z = z;
    const int oldCell = player.cell;
    const int newCell = grid_.CellIndex(x, z);
    // Within one cell the view stays the same and no record is due. A pawn outside the world just
    // has its cell noted, as it is not on the grid.
    if (newCell == oldCell || !player.inWorld) {
        player.cell = newCell;
        return;
    }
    std::vector<Player*> lost;
    std::vector<Player*> gained;
    std::vector<std::string> records;
    // Gathers what is visible from one cell but not from the other. If a view were three by three
    // cells, a step of one cell to the right would lose the left column of three and gain a new
    // one on the right; the six cells in common are skipped and get no records.
    const auto collect = [&](int from, int to, std::vector<Player*>& out, bool entering) {
        grid_.ForEachVisibleCell(from, [&](int cell) {
            if (grid_.Sees(cell, to)) {
                return;
            }
            for (const std::uint64_t id : grid_.Members(cell)) {
                // The pawn is still in its old cell on the grid. On a jump out of its own old
                // view, as a relive can be, it would otherwise count as lost to itself.
                if (id != player.entityId) {
                    out.push_back(&players_.at(id));
                }
            }
            for (const std::uint64_t id : things_.Grid().Members(cell)) {
                records.push_back(entering ? things_.EnterRecord(things_.At(id))
                                           : AoiRecord::Leave(id));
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
    // The mover gets all its changes in one batch, while each player lost or gained gets a single
    // record about the mover.
    sessions_.SendAoi(player.session, records);
    const std::vector<std::string> leave{AoiRecord::Leave(player.entityId)};
    for (const Player* other : lost) {
        sessions_.SendAoi(other->session, leave);
    }
    // Built after x and z were set, so it shows the pawn at its new place.
    const std::vector<std::string> enter{EnterRecord(player)};
    for (const Player* other : gained) {
        sessions_.SendAoi(other->session, enter);
    }
}

// Takes the first free spawn point, searching from the one after the last used. The map needs at
// least one point, since the fallback divides by their number. During a relive the dead pawn is
// still on the grid and can itself occupy a point.
std::pair<float, float> PawnView::ChooseSpawn() {
    const std::vector<SpawnPoint>& points = map_.SpawnPoint;
    const auto centre = [](const SpawnPoint& p) {
        const Cell cell{p.X, p.Y};
        return std::pair{CellRules::CentreX(cell), CellRules::CentreZ(cell)};
    };
    for (std::size_t k = 0; k < points.size(); ++k) {
        // With four points and nextSpawn_ at 3, the order is 3, 0, 1, 2. If 0 is the first free
        // one, the next search starts at 1; if 3 is free, nextSpawn_ becomes 4, which wraps to 0.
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

std::vector<std::uint64_t> PawnView::PawnsOn(Cell cell) const {
    // The neighbours too: with an area-of-interest side that is not whole, a cell may
    // straddle two of them.
    std::vector<std::uint64_t> found;
    grid_.ForEachVisibleCell(grid_.CellIndex(CellRules::CentreX(cell), CellRules::CentreZ(cell)),
                             [&](int aoiCell) {
                                 for (const std::uint64_t id : grid_.Members(aoiCell)) {
                                     const Player& player = players_.at(id);
                                     // The grid merely narrows the search; the pawn's exact
                                     // position decides whether it stands on the cell.
                                     if (CellRules::CellOf(player.x, player.z) == cell) {
                                         found.push_back(id);
                                     }
                                 }
                             });
    return found;
}

Player* PawnView::NearestPawn(const Player& from, float reach, PawnState state) {
    Player* nearest = nullptr;
    // Starts at reach and shrinks with each find. With a reach of 5 and pawns at 4 and 3, the one
    // at 4 is replaced by the one at 3. A pawn at exactly reach counts, and of two equally near
    // the later one wins.
    float best = reach;
    // Just the pawns in view are looked at, so a reach beyond the view finds no one further away.
    ForEachWatcher(from, [&](Player& other) {
        const float d = std::hypot(other.x - from.x, other.z - from.z);
        if (other.state == state && !other.Away() && d <= best) {
            best = d;
            nearest = &other;
        }
    });
    return nearest;
}

std::string PawnView::EnterRecord(const Player& player) const {
    PropertyWriter writer;
    WriteAllProperties(player, writer);
    ptm::EnterAOI entity;
    entity.set_entityid(player.entityId);
    entity.set_entitytype("Player");
    // The byte stream does not hold its own entry count, so both must come from the same writer.
    entity.set_propnum(writer.Num());
    entity.set_properties(writer.Data());
    WireHelpers::SetVector(entity.mutable_pos(), player.x, 0, player.z);
    WireHelpers::SetVector(entity.mutable_rota(), 0, player.rotaY, 0);
    return AoiRecord::Enter(entity);
}

// The full set for an enter record. Pawns and Props send State, Speed, Power and Count again when
// they change, under the same names and types, so a change to one of these must be made there too.
void PawnView::WriteAllProperties(const Player& player, PropertyWriter& writer) {
    writer.AddString("Name", player.account.Name.empty() ? "nil" : player.account.Name);
    writer.AddUInt32("State", static_cast<std::uint32_t>(player.state));
    writer.AddFloat32("Speed", player.speed);
    writer.AddUInt32("Power", player.power);
    writer.AddUInt32("Count", player.count);
    writer.AddUInt32("RoleID", player.account.RoleID);
    writer.AddUInt32("AdRewardTimes", player.account.AdRewardTimes);
    writer.AddInt8("BuffState", player.buffState);
}
