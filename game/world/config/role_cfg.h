/*
 * Plain data for one role, filled by FromJson; a key missing from the row leaves the default given
 * here.
 */
#pragma once

#include <cstdint>
#include <string>

// One row of the "RoleCfg" table.
struct RoleCfg {
    std::int32_t Id = 0;
    std::string Name;
    std::string ResName;
    double BaseSpeed = 0;
    std::int32_t BasePower = 0;
    std::int32_t BaseCount = 0;
    double MaxSpeed = 0;
    std::int32_t MaxPower = 0;
    std::int32_t MaxCount = 0;
    std::string Skill;
    std::string SkillSound;
};
