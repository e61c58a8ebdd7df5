/*
 * Forwards to nlohmann::json's parse and dump, with the caller choosing whether bad input throws.
 */
#include "engine/core/json_text.h"

#include <nlohmann/json.hpp>

namespace engine {

nlohmann::json ParseJson(std::string_view text) {
    return nlohmann::json::parse(text);
}

nlohmann::json ParseJsonOrDiscarded(std::string_view text) {
    // No parser callback, and exceptions turned off.
    return nlohmann::json::parse(text, nullptr, false);
}

std::string DumpJson(const nlohmann::json& value, int indent, InvalidUtf8 invalid) {
    return value.dump(indent, ' ', false,
                      invalid == InvalidUtf8::Replace ? nlohmann::json::error_handler_t::replace
                                                      : nlohmann::json::error_handler_t::strict);
}

}  // namespace engine
