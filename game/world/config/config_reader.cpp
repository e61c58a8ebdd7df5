/*
 * Loads the map and role tables from a folder. The constructor registers both readers by name, and
 * LoadFolder walks that registry, so a bad file is logged and the remaining tables still load.
 */
#include "game/world/config/config_reader.h"

#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace {
// Tables are small; anything larger is not one of ours.
constexpr std::uintmax_t kMaxTableBytes = 16 * 1024 * 1024;
}  // namespace

ConfigReader::ConfigReader() {
    // The dictionary points at this object's own members, which is why copying is deleted.
    configDict_.emplace(mapCfg_.ConfigName(), &mapCfg_);
    configDict_.emplace(roleCfg_.ConfigName(), &roleCfg_);
}

bool ConfigReader::LoadFolder(const std::filesystem::path& folder) {
    bool ok = true;
    for (const auto& [name, reader] : configDict_) {
        const std::filesystem::path file = folder / (name + ".bytes");
        std::error_code error;
        // The error_code overload reports a missing file through error instead of throwing.
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (error || size > kMaxTableBytes) {
            spdlog::error("config table {} cannot be read from {}", name, file.string());
            // An empty array parses as a table without rows, so rows of an earlier load do not
            // linger.
            reader->Init("[]");
            ok = false;
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        if (!in.is_open()) {
            spdlog::error("config table {} cannot be read from {}", name, file.string());
            reader->Init("[]");
            ok = false;
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // Init stands left of && so that it runs even after an earlier table has failed.
        ok = reader->Init(text.str()) && ok;
    }
    return ok;
}
