#pragma once

#include <memory>
#include <string_view>

#include "game/world/properties/base_property.h"

// The entity type strings of EnterAOI and the property record each one decodes with.
namespace EntityRecords {

inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Bomb = "BombEntity";
inline constexpr std::string_view Block = "BlockEntity";
inline constexpr std::string_view Prop = "PropEntity";

// "Propertys", "BoomProperty", "BlockProperty" or "PropProperty"; empty for another type.
std::string_view RecordOf(std::string_view entityType);
// A fresh record of that name; null for another name.
std::unique_ptr<BaseProperty> MakeRecord(std::string_view recordName);

}  // namespace EntityRecords
