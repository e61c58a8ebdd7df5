/*
 * Stores blocks, bombs and props and keeps three views of them in step: things_ owns the data by
 * entity, one map per kind finds an entity by cell, and grid_ groups entities by area of interest.
 * Add and Remove are the only methods that change these containers, and they update all three. The
 * cell queries read the per-kind maps, and EnterRecord turns a thing into the record a client
 * gets.
 */
#include "server/things.h"

#include "ptm/baseMsg.pb.h"
#include "server/aoi_record.h"
#include "server/property_writer.h"
#include "server/wire_helpers.h"

Things::Things(std::int32_t width, std::int32_t height, float aoiDist, EntityIds& ids)
    : width_(width),
      height_(height),
      ids_(ids),
      grid_(static_cast<float>(width), static_cast<float>(height), aoiDist) {}

std::int64_t Things::CellKey(Cell cell) {
    // X fills the high half and Y the low half: (2, 3) gives 8589934595. The unsigned cast keeps a
    // negative Y from spreading its sign bits over X, so (0, -1) gives 4294967295 and lookups
    // outside the map stay distinct.
    return (static_cast<std::int64_t>(cell.X) << 32) ^ static_cast<std::uint32_t>(cell.Y);
}

std::unordered_map<std::int64_t, std::uint64_t>& Things::IndexOf(ThingKind kind) {
    return kind == ThingKind::Bomb ? bombAt_ : kind == ThingKind::Prop ? propAt_ : blockAt_;
}

const std::unordered_map<std::int64_t, std::uint64_t>& Things::IndexOf(ThingKind kind) const {
    // The cast only reuses the choice above; nothing is modified, and the caller gets a const
    // reference.
    return const_cast<Things*>(this)->IndexOf(kind);
}

const Thing& Things::Add(Thing thing) {
    thing.entityId = ids_.Next();
    thing.aoiCell = grid_.CellIndex(CellRules::CentreX(thing.cell), CellRules::CentreZ(thing.cell));
    // The index has room for one id per kind and cell, so the caller must not add a second thing
    // of the same kind to an occupied cell.
    IndexOf(thing.kind)[CellKey(thing.cell)] = thing.entityId;
    grid_.Add(thing.entityId, thing.aoiCell);
    // Stores a copy, so the id and aoiCell must be set by now. The returned reference stays valid
    // until this thing is removed, even as the map grows.
    return things_[thing.entityId] = thing;
}

std::optional<Thing> Things::Remove(std::uint64_t id) {
    const auto it = things_.find(id);
    if (it == things_.end()) {
        return std::nullopt;
    }
    // Copied before the erase, as its cell, kind and aoiCell are still needed to clear the other
    // two views. They must be unchanged since Add, or the wrong entries would be cleared.
    const Thing thing = it->second;
    things_.erase(it);
    grid_.Remove(id, thing.aoiCell);
    // For a bomb this changes the map that Bombs() exposes, so a loop over it must not be standing
    // on this entry.
    IndexOf(thing.kind).erase(CellKey(thing.cell));
    return thing;
}

Thing* Things::Find(std::uint64_t id) {
    const auto it = things_.find(id);
    return it != things_.end() ? &it->second : nullptr;
}

const Thing* Things::Find(std::uint64_t id) const {
    const auto it = things_.find(id);
    return it != things_.end() ? &it->second : nullptr;
}

std::uint64_t Things::On(ThingKind kind, Cell cell) const {
    const auto& index = IndexOf(kind);
    const auto it = index.find(CellKey(cell));
    return it != index.end() ? it->second : 0;
}

bool Things::InMap(Cell cell) const {
    return cell.X >= 0 && cell.Y >= 0 && cell.X < width_ && cell.Y < height_;
}

bool Things::StandingBlockAt(Cell cell) const {
    const std::uint64_t id = On(ThingKind::Block, cell);
    // A destroyed block keeps its place in the index, so finding an id is not enough to call the
    // cell blocked.
    return id != 0 && !things_.at(id).destroyed;
}

bool Things::Walkable(Cell cell) const {
    return InMap(cell) && !StandingBlockAt(cell) && On(ThingKind::Bomb, cell) == 0;
}

std::string Things::EnterRecord(const Thing& thing) const {
    PropertyWriter writer;
    ptm::EnterAOI entity;
    switch (thing.kind) {
        case ThingKind::Block:
            entity.set_entitytype("BlockEntity");
            writer.AddUInt32("BlockType", static_cast<std::uint32_t>(thing.blockType));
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
    WireHelpers::SetVector(entity.mutable_pos(), CellRules::CentreX(thing.cell), 0,
                           CellRules::CentreZ(thing.cell));
    // Makes the rotation present in the record with default values, as things have none of their
    // own.
    entity.mutable_rota();
    return AoiRecord::Enter(entity);
}
