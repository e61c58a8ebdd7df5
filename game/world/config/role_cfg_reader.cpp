/*
 * Copies one JSON row into a RoleCfg, each key spelt exactly like its field. A value of the wrong
 * type throws, which fails the whole table and not just the row.
 */
#include "game/world/config/role_cfg_reader.h"

#include "game/world/config/table_json.h"

using config_json::Read;

void FromJson(const nlohmann::json& json, RoleCfg& row) {
    Read(json, "Id", row.Id);
    Read(json, "Name", row.Name);
    Read(json, "ResName", row.ResName);
    Read(json, "BaseSpeed", row.BaseSpeed);
    Read(json, "BasePower", row.BasePower);
    Read(json, "BaseCount", row.BaseCount);
    Read(json, "MaxSpeed", row.MaxSpeed);
    Read(json, "MaxPower", row.MaxPower);
    Read(json, "MaxCount", row.MaxCount);
    Read(json, "Skill", row.Skill);
    Read(json, "SkillSound", row.SkillSound);
}
