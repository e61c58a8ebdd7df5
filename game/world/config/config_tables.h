#pragma once

#include <map>
#include <memory>
#include <string>

#include "game/world/config/i_config_reader.h"

// The tables that start-up loaded, by table name, for the rest of the run. Each start-up
// replaces the whole map.
class ConfigTables {
public:
    using Map = std::map<std::string, std::shared_ptr<IConfigReader>>;
    static Map& Dict();

    // The reader registered under name as a T; null when absent or of another type.
    template <class T>
    static const T* Get(const std::string& name) {
        const auto found = Dict().find(name);
        return found == Dict().end() ? nullptr : dynamic_cast<const T*>(found->second.get());
    }
};
