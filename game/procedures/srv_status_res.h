#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The server-status reply: 0 is open; otherwise Content says why not.
struct SrvStatusRes {
    std::int32_t Status = 0;
    std::string Content;

    // Nothing, with the reason, for text that is not such a reply. A reply of JSON null
    // parses to an empty result without an error.
    static std::optional<SrvStatusRes> Parse(const std::string& text, std::string& error,
                                             bool& isNull);
};
