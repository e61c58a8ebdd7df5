/*
 * Checks how the user's pictures folder is found, first the parsing of user-dirs text on its own,
 * then the whole lookup. The lookup reads its variables through a function the test passes in, so
 * the test changes a map and leaves the process's real environment alone.
 */
#include "framework/app/user_folders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using framework::UserFolders;

TEST(UserFoldersTest, UserDirsLinesAreReadAsTheShellWould) {
    struct Case {
        const char* text;
        std::optional<fs::path> expected;
    };
    // The last valid line wins, so /first then /second gives /second. Commented lines, longer
    // names such as XDG_PICTURES_DIRS, unquoted or unclosed values and relative paths give
    // nothing, and a carriage return before the line end is tolerated.
    const std::vector<Case> cases = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", fs::path("/home/ada/Bilder")},
        {"# XDG_PICTURES_DIR=\"/old\"\nXDG_PICTURES_DIR=\"/srv/pics\"", fs::path("/srv/pics")},
        {"XDG_PICTURES_DIR=\"$HOME\"\r\n", fs::path("/home/ada")},
        {"XDG_PICTURES_DIR=\"/first\"\nXDG_PICTURES_DIR=\"/second\"\n", fs::path("/second")},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", std::nullopt},
        {"XDG_PICTURES_DIRS=\"/other\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=Pictures\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"relative/pics\"\n", std::nullopt},
        {"XDG_PICTURES_DIR=\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UserFolders::ParseUserDirs(c.text, "XDG_PICTURES_DIR", "/home/ada"), c.expected)
            << c.text;
    }
}

// The variable first, then the config folder's user-dirs.dirs, then ~/Pictures.
TEST(UserFoldersTest, PicturesFollowsTheVariableThenTheFileThenTheDefault) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path home = fs::temp_directory_path() / ("user-folders-" + std::to_string(getpid()));
    fs::create_directories(home / ".config");
    std::map<std::string, std::string> variables = {{"HOME", home.string()}};
    // Captures the map by reference, so later changes to it are seen. The returned pointer is into
    // the map's string and holds until that entry changes; null means unset, as with getenv.
    const auto environment = [&](const char* name) -> const char* {
        const auto it = variables.find(name);
        return it != variables.end() ? it->second.c_str() : nullptr;
    };
    EXPECT_EQ(UserFolders::Pictures(environment), home / "Pictures");

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // lookup.
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    EXPECT_EQ(UserFolders::Pictures(environment), home / "Fotos");

    variables["XDG_CONFIG_HOME"] = (home / "elsewhere").string();
    EXPECT_EQ(UserFolders::Pictures(environment), home / "Pictures")
        << "the file is looked for in the config folder named";

    variables["XDG_PICTURES_DIR"] = "/media/shots";
    EXPECT_EQ(UserFolders::Pictures(environment), fs::path("/media/shots"));
    variables["XDG_PICTURES_DIR"] = "not/absolute";
    // A relative value is passed over, not joined to home. XDG_CONFIG_HOME still names a folder
    // without the file, so the default is what remains.
    EXPECT_EQ(UserFolders::Pictures(environment), home / "Pictures");
    fs::remove_all(home);
}

}  // namespace
