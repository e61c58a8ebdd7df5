#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "game/world/rules/cell_rules.h"
#include "server/aoi_grid.h"
#include "server/entity_ids.h"

enum class ThingKind { Block, Bomb, Prop };
// What a prop raises when taken.
enum PropType : std::uint32_t { kPropSpeed = 1, kPropPower = 2, kPropCount = 3 };

// Blocks, bombs and props: grid entities that other players see but that never move.
struct Thing {
    using Clock = std::chrono::steady_clock;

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

// Where the things stand: by entity, by cell of each kind, and by area-of-interest cell.
// Telling players about them is the relay's part.
class Things {
public:
    Things(std::int32_t width, std::int32_t height, float aoiDist, EntityIds& ids);

    // Gives the thing an entity and its area-of-interest cell.
    const Thing& Add(Thing thing);
    // The thing as it was; nothing happens when it is not there.
    std::optional<Thing> Remove(std::uint64_t id);

    Thing* Find(std::uint64_t id);
    const Thing* Find(std::uint64_t id) const;
    Thing& At(std::uint64_t id) { return things_.at(id); }
    const Thing& At(std::uint64_t id) const { return things_.at(id); }
    // The entity of a kind on a cell, or 0.
    std::uint64_t On(ThingKind kind, Cell cell) const;
    // Bombs by cell key, for the fuse and danger checks.
    const std::unordered_map<std::int64_t, std::uint64_t>& Bombs() const { return bombAt_; }
    const AOIGrid& Grid() const { return grid_; }

    bool InMap(Cell cell) const;
    bool StandingBlockAt(Cell cell) const;
    // A pawn may stand on it: in the map, no standing block, no bomb.
    bool Walkable(Cell cell) const;

    // The area-of-interest record that shows a thing to a client.
    std::string EnterRecord(const Thing& thing) const;

    static std::int64_t CellKey(Cell cell);

private:
    std::unordered_map<std::int64_t, std::uint64_t>& IndexOf(ThingKind kind);
    const std::unordered_map<std::int64_t, std::uint64_t>& IndexOf(ThingKind kind) const;

    std::int32_t width_;
    std::int32_t height_;
    EntityIds& ids_;
    AOIGrid grid_;
    std::unordered_map<std::uint64_t, Thing> things_;
    std::unordered_map<std::int64_t, std::uint64_t> blockAt_;
    std::unordered_map<std::int64_t, std::uint64_t> bombAt_;
    std::unordered_map<std::int64_t, std::uint64_t> propAt_;
};
