#pragma once

#include <nlohmann/json.hpp>

#include <string>

// Reads object[key] into field. An absent or null key keeps the field as it is; a value of
// another type is refused, with the reason in error.
template <class T>
bool ReadJsonField(const nlohmann::json& object, const char* key, T& field, std::string& error) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return true;
    }
    try {
        field = found->get<T>();
        return true;
    } catch (const nlohmann::json::exception&) {
        error = std::string("\"") + key + "\" has the wrong type";
        return false;
    }
}
