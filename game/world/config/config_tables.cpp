/*
 * Keeps the shared table map in a function-local static, so it exists from the first call on.
 */
#include "game/world/config/config_tables.h"

ConfigTables::Map& ConfigTables::Dict() {
    static Map tables;
    return tables;
}
