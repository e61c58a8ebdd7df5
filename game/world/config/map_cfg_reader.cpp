/*
 * Turns one JSON row into a MapCfg, adding its spawn points and blocks in file order. Without the
 * array keys both lists stay as they are.
 */
#include "game/world/config/map_cfg_reader.h"

#include "game/world/config/table_json.h"

using config_json::Read;

void FromJson(const nlohmann::json& json, MapCfg& row) {
    Read(json, "Id", row.Id);
    Read(json, "Width", row.Width);
    Read(json, "Height", row.Height);
    if (const auto it = json.find("SpawnPoint"); it != json.end()) {
        // get_ref throws when the value is not an array, where a plain loop over a number would
        // visit it once. ReadTableRows catches the exception and fails the table.
        for (const nlohmann::json& item : it->get_ref<const nlohmann::json::array_t&>()) {
            ::SpawnPoint point;
            Read(item, "X", point.X);
            Read(item, "Y", point.Y);
            row.SpawnPoint.push_back(point);
        }
    }
    if (const auto it = json.find("BlockItem"); it != json.end()) {
        for (const nlohmann::json& item : it->get_ref<const nlohmann::json::array_t&>()) {
            ::BlockItem block;
            Read(item, "X", block.X);
            Read(item, "Y", block.Y);
            Read(item, "Type", block.Type);
            row.BlockItem.push_back(block);
        }
    }
}
