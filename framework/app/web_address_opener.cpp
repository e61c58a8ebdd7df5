/*
 * Checks a web address and hands it to an external opener program as a child process. Open refuses
 * whatever IsAcceptable rejects before anything is spawned, then leaves a detached thread to
 * collect the child's exit status. OpenWebAddress does the same through one shared opener with the
 * default program.
 */
#include "framework/app/web_address_opener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/log.h"

// POSIX leaves this declaration to the program; the child gets the game's environment through it.
extern char** environ;

namespace framework {

namespace {

// Only the text is lowered, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The characters that RFC 3986 allows unescaped. Handlers behind the opener have passed
// addresses through shells before, so nothing else goes out.
bool IsUriCharacter(char c) {
    // Where char is signed, bytes from 0x80 up would be negative; the cast makes them fail the
    // upper bound.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) {
        return false;
    }
    // strchr also finds the terminating zero, but a zero byte has already been turned away by the
    // range test.
    return std::strchr("\"<>\\^`{|}", c) == nullptr;
}

}  // namespace

WebAddressOpener::WebAddressOpener(std::string program) : program_(std::move(program)) {}

bool WebAddressOpener::IsAcceptable(std::string_view url) {
    std::size_t schemeLength = 0;
    if (StartsWithNoCase(url, "https://")) {
        schemeLength = 8;
    } else if (StartsWithNoCase(url, "http://")) {
        schemeLength = 7;
    } else {
        return false;
    }
    if (url.size() == schemeLength) {
        return false;
    }
    for (const char c : url) {
        if (!IsUriCharacter(c)) {
            return false;
        }
    }
    return true;
}

bool WebAddressOpener::Open(const std::string& url) const {
    if (!IsAcceptable(url)) {
        spdlog::error("OpenWebAddress: refused {:?}: not a plain http or https address", url);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The browser must not keep the game's sockets and files open.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // argv takes pointers to mutable characters, hence the copies; they must outlive the spawn
    // call.
    std::string program = program_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The spawn functions return the error number and need not set errno, so strerror gets the
    // result itself.
    const int error = posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        spdlog::error("OpenWebAddress: cannot start {}: {}", program_, std::strerror(error));
        return false;
    }
    // Reaped in the background: the browser may run for as long as it likes.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait; giving up then would leave the ended child as a zombie.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    // True means that the opener was started, not that a page was shown.
    return true;
}

bool OpenWebAddress(const std::string& url) {
    static const WebAddressOpener opener;
    return opener.Open(url);
}

}  // namespace framework
