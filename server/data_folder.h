#pragma once

#include <filesystem>

// The account database's default place: $XDG_DATA_HOME/blastgrid/server.db, or
// ~/.local/share/blastgrid/server.db.
std::filesystem::path DefaultDatabasePath();
