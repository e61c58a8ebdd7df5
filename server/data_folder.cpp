/*
 * Builds the database path from the environment without creating anything: an empty XDG_DATA_HOME
 * counts as unset, and without HOME the path is relative.
 */
#include "server/data_folder.h"

#include <cstdlib>

std::filesystem::path DefaultDatabasePath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path folder =
        dataHome != nullptr && *dataHome != '\0'
            ? std::filesystem::path(dataHome)
            : std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share";
    return folder / "blastgrid" / "server.db";
}
