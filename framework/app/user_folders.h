#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace framework {

// The user's folders as the desktop names them (the xdg-user-dirs conventions).
class UserFolders {
public:
    // Looks up an environment variable; null when it is not set.
    using Environment = std::function<const char*(const char*)>;

    // $XDG_PICTURES_DIR when it is an absolute path, else the XDG_PICTURES_DIR line of
    // user-dirs.dirs in the config folder ($XDG_CONFIG_HOME or ~/.config), else ~/Pictures.
    static std::filesystem::path Pictures(const Environment& environment);
    static std::filesystem::path Pictures();

    // The value of `key` in the text of a user-dirs.dirs file: "$HOME/..." (under `home`) or an
    // absolute path, in double quotes. Nothing when the key is absent or its value has another
    // form; the last line of a key counts, as when the shell reads the file.
    static std::optional<std::filesystem::path> ParseUserDirs(std::string_view text,
                                                              std::string_view key,
                                                              const std::filesystem::path& home);
};

}  // namespace framework
