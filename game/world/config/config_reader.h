#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "game/world/config/map_cfg_reader.h"
#include "game/world/config/role_cfg_reader.h"

// The game's two configuration tables, reachable by table name for loaders that fill them
// from their files.
class ConfigReader {
public:
    ConfigReader();
    ConfigReader(const ConfigReader&) = delete;
    ConfigReader& operator=(const ConfigReader&) = delete;

    // Table name -> reader, for every table.
    const std::map<std::string, IConfigReader*>& ConfigDict() const { return configDict_; }

    MapCfgReader& GetMapCfgReader() { return mapCfg_; }
    const MapCfgReader& GetMapCfgReader() const { return mapCfg_; }
    RoleCfgReader& GetRoleCfgReader() { return roleCfg_; }
    const RoleCfgReader& GetRoleCfgReader() const { return roleCfg_; }

    // Fills every table from "<folder>/<name>.bytes"; false when any file is missing or does
    // not parse (each failure has its own error line).
    bool LoadFolder(const std::filesystem::path& folder);

private:
    MapCfgReader mapCfg_;
    RoleCfgReader roleCfg_;
    std::map<std::string, IConfigReader*> configDict_;
};
