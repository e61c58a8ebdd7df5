/*
 * Finds the user's pictures folder from environment variables and the desktop's user-dirs.dirs
 * file. Pictures tries its sources in order and reads the file through ReadUserDirsFile, whose
 * text ParseUserDirs then searches for the key. An unreadable file or an unsuitable value is no
 * error; the search just moves on to the next source. The environment comes in as a function, so a
 * caller can supply its own.
 */
#include "framework/app/user_folders.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace framework {

namespace {

// A user-dirs.dirs file is a handful of lines; a larger one is not read.
constexpr std::uintmax_t kMaxUserDirsBytes = 64 * 1024;

std::string_view TrimUserDirsLine(std::string_view text) {
    // Carriage returns count as blanks, so files with CRLF line ends parse too.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::optional<std::string> ReadUserDirsFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload reports a missing file through ec instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxUserDirsBytes) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        return std::nullopt;
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<std::filesystem::path> UserFolders::ParseUserDirs(std::string_view text,
                                                                std::string_view key,
                                                                const std::filesystem::path& home) {
    std::optional<std::filesystem::path> found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = TrimUserDirsLine(text.substr(0, end));
        // Moves on before the line is examined, so the continue statements below cannot loop
        // forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // The "=" must follow the key directly, so XDG_PICTURES_DIR does not match a line for
        // XDG_PICTURES_DIR_OLD. For a line equal to the key, substr gives an empty view and the
        // line is skipped.
        if (!line.starts_with(key) || line.substr(key.size(), 1) != "=") {
            continue;
        }
        const std::string_view value = line.substr(key.size() + 1);
        // The length test keeps a lone quote from counting as both the opening and the closing
        // one.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
            continue;
        }
        const std::string_view path = value.substr(1, value.size() - 2);
        constexpr std::string_view kHome = "$HOME";
        if (path == kHome || path.starts_with("$HOME/")) {
            const std::string_view rest = path.substr(kHome.size());
            // The slash is dropped because joining an absolute path would replace home.
            // "$HOME/Photos" leaves "/Photos" and gives home / "Photos"; "$HOME" and "$HOME/" give
            // home itself.
            found = rest.size() > 1 ? home / rest.substr(1) : home;
        } else if (path.starts_with('/')) {
            found = std::filesystem::path(path);
        }
    }
    return found;
}

std::filesystem::path UserFolders::Pictures(const Environment& environment) {
    const auto variable = [&](const char* name) -> std::string {
        const char* value = environment(name);
        // Unset and empty variables look the same from here on.
        return value != nullptr ? value : "";
    };
    // Without HOME, the paths below are relative to the working directory.
    const std::filesystem::path home = variable("HOME").empty() ? "." : variable("HOME");
    const std::string given = variable("XDG_PICTURES_DIR");
    if (!given.empty() && given.front() == '/') {
        return given;
    }
    const std::string configHome = variable("XDG_CONFIG_HOME");
    const std::filesystem::path config = !configHome.empty() && configHome.front() == '/'
                                             ? std::filesystem::path(configHome)
                                             : home / ".config";
    if (const std::optional<std::string> text = ReadUserDirsFile(config / "user-dirs.dirs")) {
        if (auto pictures = ParseUserDirs(*text, "XDG_PICTURES_DIR", home)) {
            return *pictures;
        }
    }
    return home / "Pictures";
}

std::filesystem::path UserFolders::Pictures() {
    return Pictures([](const char* name) -> const char* { return std::getenv(name); });
}

}  // namespace framework
