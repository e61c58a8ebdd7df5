/*
 * Loads the client's settings from a JSON file in steps: size check, read, parse, then field by
 * field into a fresh object that starts with the defaults. The first step that fails ends the load
 * with a reason in error, so a caller never gets a half-filled object.
 */
#include "game/services/build_settings.h"

#include "engine/core/json_text.h"
#include "game/services/json_field.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

// Starts from the current value, so an absent or null key keeps the default. The wide type lets
// 70000 be refused; read straight into 16 bits it would become 4464.
bool ReadPort(const nlohmann::json& root, const char* key, std::uint16_t& into,
              std::string& error) {
    long long value = into;
    if (!ReadJsonField(root, key, value, error)) {
        return false;
    }
    if (value < 1 || value > 65535) {
        error = std::string("\"") + key + "\" is not a port number";
        return false;
    }
    into = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

std::optional<BuildSettings> BuildSettings::Load(const std::filesystem::path& file,
                                                 std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "cannot read '" + file.string() + "': " + ec.message();
        return std::nullopt;
    }
    if (size > kMaxFileBytes) {
        error =
            "'" + file.string() + "' is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json root = engine::ParseJsonOrDiscarded(text.str());
    // In an array or bare number no key would be found, and plain defaults would pass for a loaded
    // file.
    if (!root.is_object()) {
        error = "'" + file.string() + "' is not a JSON object";
        return std::nullopt;
    }
    BuildSettings settings;
    std::string why;
    // The chain stops at the first bad field, so why describes that one. It names the key but not
    // the value, which keeps the password out of the error text.
    const bool ok = ReadJsonField(root, "remoteSrvAddr", settings.remoteSrvAddr, why) &&
                    ReadJsonField(root, "localSrvAddr", settings.localSrvAddr, why) &&
                    ReadJsonField(root, "loginPassword", settings.loginPassword, why) &&
                    ReadJsonField(root, "adsGameId", settings.adsGameId, why) &&
                    ReadJsonField(root, "embeddedServer", settings.embeddedServer, why) &&
                    ReadPort(root, "httpPort", settings.httpPort, why) &&
                    ReadPort(root, "gamePort", settings.gamePort, why);
    if (!ok) {
        error = "'" + file.string() + "': " + why;
        return std::nullopt;
    }
    return settings;
}
