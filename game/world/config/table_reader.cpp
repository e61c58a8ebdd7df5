/*
 * Walks the JSON array of a table's text and hands its rows one by one to the caller's callback,
 * which keeps the parsing out of the TableReader template. The first failure ends the walk with
 * one log line.
 */
#include "game/world/config/table_reader.h"

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"

bool ReadTableRows(std::string_view cfgData, const std::string& name,
                   const std::function<void(const nlohmann::json&)>& readRow) {
    const nlohmann::json root = engine::ParseJsonOrDiscarded(cfgData);
    // A syntax error arrives here as a discarded value. An empty array passes and counts as a
    // table without rows.
    if (root.is_discarded() || !root.is_array()) {
        spdlog::error("config table {} does not parse: expected a JSON array of rows", name);
        return false;
    }
    // Only the JSON library's exceptions become false; others from readRow reach the caller.
    try {
        for (const nlohmann::json& element : root) {
            if (!element.is_object()) {
                spdlog::error("config table {} does not parse: a row is not an object", name);
                return false;
            }
            readRow(element);
        }
    } catch (const nlohmann::json::exception& e) {
        spdlog::error("config table {} does not parse: {}", name, e.what());
        return false;
    }
    return true;
}
