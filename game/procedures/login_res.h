#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The HTTP login reply. Only UID, Token and LobbyAddr are used; absent keys keep their
// defaults.
struct LoginRes {
    std::uint64_t UID = 0;
    std::string Token;
    std::string LobbyAddr;
    std::int32_t Result = 0;
    std::string ResultMsg;
    bool HB = false;

    // Nothing, with the reason, for text that is not a JSON object of these keys.
    static std::optional<LoginRes> Parse(const std::string& text, std::string& error);
};
