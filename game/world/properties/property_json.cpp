/*
 * Turns each kind of property record into a flat JSON object, with one overload per record type.
 */
#include "game/world/properties/property_json.h"

nlohmann::json ToJson(const Propertys& record) {
    return {{"Name", record.Name},
            {"State", record.State},
            {"Speed", record.Speed},
            {"Power", record.Power},
            {"Count", record.Count},
            {"RoleID", record.RoleID},
            {"AdRewardTimes", record.AdRewardTimes},
            {"BuffState", record.BuffState}};
}

nlohmann::json ToJson(const BlockProperty& record) {
    return {{"BlockType", record.BlockType}, {"State", record.State}};
}

nlohmann::json ToJson(const BoomProperty& record) {
    return {{"Power", record.Power}, {"BoomType", record.BoomType}, {"Owner", record.Owner}};
}

nlohmann::json ToJson(const PropProperty& record) {
    // Both pairs of braces matter: nlohmann::json reads a list of string-led pairs as an object,
    // while a single pair of braces would give a two-element array.
    return {{"PropType", record.PropType}};
}
