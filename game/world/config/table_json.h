#pragma once

#include <nlohmann/json.hpp>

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
