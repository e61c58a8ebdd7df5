/*
 * Supplies the generic table reader with the role rows and the name used for lookup, log lines and
 * the file RoleCfg.bytes.
 */
#pragma once

#include "game/world/config/role_cfg.h"
#include "game/world/config/table_reader.h"

void FromJson(const nlohmann::json& json, RoleCfg& row);

// Reader of the "RoleCfg" table.
class RoleCfgReader final : public TableReader<RoleCfg> {
public:
    RoleCfgReader() : TableReader<RoleCfg>("RoleCfg") {}
};
