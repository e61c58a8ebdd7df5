/*
 * Turns the HTTP replies for server status and login into structs. Both parsers go through
 * ParseObject, then check for a JSON object, then read field by field, and the first failure ends
 * the parse with its reason in error.
 */
#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"
#include "game/procedures/login_res.h"
#include "game/procedures/srv_status_res.h"
#include "game/services/json_field.h"

namespace {

// Checks just that the text is JSON: an array or a number passes, so callers test for an object
// themselves.
bool ParseObject(const std::string& text, nlohmann::json& into, std::string& error) {
    into = engine::ParseJsonOrDiscarded(text);
    if (into.is_discarded()) {
        error = "the reply is not JSON";
        return false;
    }
    return true;
}

}  // namespace

std::optional<SrvStatusRes> SrvStatusRes::Parse(const std::string& text, std::string& error,
                                                bool& isNull) {
    isNull = false;
    nlohmann::json root;
    if (!ParseObject(text, root, error)) {
        return std::nullopt;
    }
    // The text null is told apart from a failure: isNull is set and error is left as it was, so
    // callers have to look at isNull first.
    if (root.is_null()) {
        isNull = true;
        return std::nullopt;
    }
    if (!root.is_object()) {
        error = "the reply is not a JSON object";
        return std::nullopt;
    }
    SrvStatusRes res;
    if (!ReadJsonField(root, "Status", res.Status, error) ||
        !ReadJsonField(root, "Content", res.Content, error)) {
        return std::nullopt;
    }
    return res;
}

std::optional<LoginRes> LoginRes::Parse(const std::string& text, std::string& error) {
    nlohmann::json root;
    if (!ParseObject(text, root, error)) {
        return std::nullopt;
    }
    // A null reply gets no special case here and is an error like an array.
    if (!root.is_object()) {
        error = "the reply is not a JSON object";
        return std::nullopt;
    }
    LoginRes res;
    if (!ReadJsonField(root, "UID", res.UID, error) ||
        !ReadJsonField(root, "Token", res.Token, error) ||
        !ReadJsonField(root, "LobbyAddr", res.LobbyAddr, error) ||
        !ReadJsonField(root, "Result", res.Result, error) ||
        !ReadJsonField(root, "ResultMsg", res.ResultMsg, error) ||
        !ReadJsonField(root, "HB", res.HB, error)) {
        return std::nullopt;
    }
    return res;
}
