/*
 * Leads from an entity type string to a property record in two steps: RecordOf gives the record
 * name and MakeRecord builds the object. An unknown type gives an empty name, for which MakeRecord
 * returns null, so one null check after both steps is enough.
 */
#include "game/world/properties/entity_records.h"

#include "game/world/properties/block_property.h"
#include "game/world/properties/boom_property.h"
#include "game/world/properties/prop_property.h"
#include "game/world/properties/propertys.h"

namespace EntityRecords {

std::string_view RecordOf(std::string_view entityType) {
    if (entityType == Player) {
        return "Propertys";
    }
    if (entityType == Bomb) {
        return "BoomProperty";
    }
    if (entityType == Block) {
        return "BlockProperty";
    }
    if (entityType == Prop) {
        return "PropProperty";
    }
    return {};
}

// The literals must match those in RecordOf: "BombEntity" gives "BoomProperty", which is built
// here.
std::unique_ptr<BaseProperty> MakeRecord(std::string_view recordName) {
    if (recordName == "Propertys") {
        return std::make_unique<Propertys>();
    }
    if (recordName == "BlockProperty") {
        return std::make_unique<BlockProperty>();
    }
    if (recordName == "BoomProperty") {
        return std::make_unique<BoomProperty>();
    }
    if (recordName == "PropProperty") {
        return std::make_unique<PropProperty>();
    }
    return nullptr;
}

}  // namespace EntityRecords
