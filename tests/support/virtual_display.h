#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

// Windowed tests run their program in a child on a virtual X server with Mesa's software GL,
// so that they need no display of their own.
namespace VirtualDisplay {

inline constexpr const char* kMissing =
    "Xvfb is not installed (scripts/install-deps.sh installs xvfb and xauth)";

inline bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const auto candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

inline bool Available() {
    return OnPath("xvfb-run") && OnPath("Xvfb");
}

// The shell command that runs program with its arguments on a width x height screen;
// environment holds extra "NAME=value " words for the child.
inline std::string Command(const std::string& environment, int width, int height,
                           const std::string& program, const std::string& arguments) {
#if defined(__SANITIZE_ADDRESS__)
    // Mesa's and X's own leftovers belong to modules unloaded before the leak check, so no
    // suppression can name them; the engine's pieces are leak-checked in their own tests.
    const std::string leaks = "ASAN_OPTIONS=detect_leaks=0 ";
#else
    const std::string leaks;
#endif
    return leaks + environment + "LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 " +
           std::to_string(width) + "x" + std::to_string(height) + "x24' '" + program + "' " +
           arguments;
}

}  // namespace VirtualDisplay
