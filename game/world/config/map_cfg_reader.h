/*
 * Ties MapCfg rows to the generic table reader; the name passed up also gives the file name,
 * MapCfg.bytes.
 */
#pragma once

#include "game/world/config/map_cfg.h"
#include "game/world/config/table_reader.h"

void FromJson(const nlohmann::json& json, MapCfg& row);

// Reader of the "MapCfg" table.
class MapCfgReader final : public TableReader<MapCfg> {
public:
    MapCfgReader() : TableReader<MapCfg>("MapCfg") {}
};
