#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "game/world/config/i_config_reader.h"

// A table file is one JSON array of row objects keyed by "Id". Row types supply
// FromJson(const nlohmann::json&, Row&), which may throw the JSON library's type errors.
template <typename Row>
class TableReader : public IConfigReader {
public:
    explicit TableReader(std::string name) : name_(std::move(name)) {}

    const std::string& ConfigName() const override { return name_; }

    bool Init(std::string_view cfgData) override {
        datas.clear();
        DataMap.clear();
        const nlohmann::json root = nlohmann::json::parse(cfgData, nullptr, false);
        if (root.is_discarded() || !root.is_array()) {
            spdlog::error("config table {} does not parse: expected a JSON array of rows", name_);
            return false;
        }
        std::vector<Row> rows;
        std::unordered_map<std::int32_t, std::size_t> index;
        try {
            for (const nlohmann::json& element : root) {
                if (!element.is_object()) {
                    spdlog::error("config table {} does not parse: a row is not an object", name_);
                    return false;
                }
                Row row;
                FromJson(element, row);
                if (index.contains(row.Id)) {
                    spdlog::warn("config table {}: duplicate Id {}, the first row is kept", name_,
                                 row.Id);
                    continue;
                }
                index.emplace(row.Id, rows.size());
                rows.push_back(std::move(row));
            }
        } catch (const nlohmann::json::exception& e) {
            spdlog::error("config table {} does not parse: {}", name_, e.what());
            return false;
        }
        datas = std::move(rows);
        DataMap = std::move(index);
        return true;
    }

    // The row with that Id, or null.
    const Row* GetItem(std::int32_t id) const {
        const auto it = DataMap.find(id);
        return it == DataMap.end() ? nullptr : &datas[it->second];
    }

    // Rows in file order, without later duplicates of an Id.
    std::vector<Row> datas;
    // Id -> position in datas.
    std::unordered_map<std::int32_t, std::size_t> DataMap;

private:
    std::string name_;
};

namespace config_json {
// Absent keys leave the field as it is; a value of the wrong JSON type throws.
template <typename T>
void Read(const nlohmann::json& row, const char* key, T& field) {
    const auto it = row.find(key);
    if (it != row.end()) {
        it->get_to(field);
    }
}
}  // namespace config_json
