#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/log.h"
#include "game/world/config/i_config_reader.h"

// Hands each row object of a table file (one JSON array of rows) to `readRow`. False, with an
// error line, when the file does not parse, a row is not an object or `readRow` throws the JSON
// library's type error; the rows handed over before that are to be forgotten.
bool ReadTableRows(std::string_view cfgData, const std::string& name,
                   const std::function<void(const nlohmann::json&)>& readRow);

// A table file is one JSON array of row objects keyed by "Id". Row types supply
// FromJson(const nlohmann::json&, Row&) (config_json::Read in table_json.h helps), which may
// throw the JSON library's type errors.
template <typename Row>
class TableReader : public IConfigReader {
public:
    explicit TableReader(std::string name) : name_(std::move(name)) {}

    const std::string& ConfigName() const override { return name_; }

    bool Init(std::string_view cfgData) override {
        datas.clear();
        DataMap.clear();
        std::vector<Row> rows;
        std::unordered_map<std::int32_t, std::size_t> index;
        const bool read = ReadTableRows(cfgData, name_, [&](const nlohmann::json& element) {
            Row row;
            FromJson(element, row);
            if (index.contains(row.Id)) {
                spdlog::warn("config table {}: duplicate Id {}, the first row is kept", name_,
                             row.Id);
                return;
            }
            index.emplace(row.Id, rows.size());
            rows.push_back(std::move(row));
        });
        if (!read) {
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
