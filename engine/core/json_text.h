#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// JSON text to values and back. json's parser and serializer are large templates; compiled
// here once, they are not generated again in every unit that reads or writes JSON text.

// Throws nlohmann::json::parse_error, with json's own message, when `text` is not JSON.
nlohmann::json ParseJson(std::string_view text);
// A discarded value (is_discarded()) when `text` is not JSON.
nlohmann::json ParseJsonOrDiscarded(std::string_view text);

// What DumpJson does with a string that is not UTF-8: throw nlohmann::json::type_error, or
// write U+FFFD in place of the bad bytes.
enum class InvalidUtf8 { Throw, Replace };

// One line when `indent` is negative, else one key or item a line, indented by that many
// spaces a level.
std::string DumpJson(const nlohmann::json& value, int indent = -1,
                     InvalidUtf8 invalid = InvalidUtf8::Throw);

}  // namespace engine
