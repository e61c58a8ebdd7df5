#pragma once

#include <nlohmann/json.hpp>

#include "game/world/properties/block_property.h"
#include "game/world/properties/boom_property.h"
#include "game/world/properties/prop_property.h"
#include "game/world/properties/propertys.h"

// The record fields of each property record by their names, as the state dump shows them.
nlohmann::json ToJson(const Propertys& record);
nlohmann::json ToJson(const BlockProperty& record);
nlohmann::json ToJson(const BoomProperty& record);
nlohmann::json ToJson(const PropProperty& record);
