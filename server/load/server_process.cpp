/*
 * Launches a server binary, learns its ports from its standard output and samples a process's CPU
 * time, CPU wait and peak memory from /proc. Start spawns the child with a pipe as its output,
 * reads lines until both ports are known, then leaves the pipe to a thread that copies it to
 * standard error. Stop, also run by the destructor, ends the child before joining that thread and
 * closing the pipe. ProcessUsage::Of needs only a process id, so it also works for a process not
 * started here.
 */
#include "server/load/server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

extern char** environ;

namespace {

constexpr std::chrono::seconds kStartTimeout{15};

// The port after the last colon of a line such as "game 127.0.0.1:2800".
std::uint16_t PortOf(const std::string& line, std::string_view label) {
    // Zero stands for "no port here", which Start reads as still unknown. A number beyond 16 bits,
    // such as 70000, makes from_chars fail and gives zero too.
    if (!line.starts_with(label)) {
        return 0;
    }
    const std::size_t colon = line.rfind(':');
    std::uint16_t port = 0;
    if (colon == std::string::npos ||
        std::from_chars(line.data() + colon + 1, line.data() + line.size(), port).ec !=
            std::errc()) {
        return 0;
    }
    return port;
}

}  // namespace

std::optional<ProcessUsage> ProcessUsage::Of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return std::nullopt;
    }
    // The command name may hold spaces: fields are counted after its closing parenthesis.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // Skipping two characters passes the parenthesis and the space: "12 (my srv) S 1" leaves "S
    // 1".
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // Negative means not read, so a line that ends too early is told apart from a process with
    // zero CPU time.
    double utime = -1;
    double stime = -1;
    // Field 3 (state) is the first after the name; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) {
            utime = std::stod(field);
        } else if (index == 15) {
            stime = std::stod(field);
        }
    }
    if (utime < 0 || stime < 0) {
        return std::nullopt;
    }
    // The kernel counts in clock ticks: at 100 per second, a utime of 250 is 2.5 s.
    const auto ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    ProcessUsage usage;
    usage.user = std::chrono::duration<double>(utime / ticks);
    usage.system = std::chrono::duration<double>(stime / ticks);
    // The second figure of each thread's schedstat: nanoseconds spent ready but not running.
    std::error_code error;
    // With the error code, a directory that cannot be opened gives an empty range instead of an
    // exception, and the wait stays zero.
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double running = 0;
        double waiting = 0;
        if (schedstat >> running >> waiting) {
            usage.waitingForCpu += std::chrono::duration<double>(waiting / 1e9);
        }
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) {
            usage.peakRssKb = std::stoull(line.substr(6));
        }
    }
    return usage;
}

ServerProcess::~ServerProcess() {
    Stop();
}

bool ServerProcess::Start(const std::string& binary, const std::vector<std::string>& arguments) {
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes as its
    // standard output stays open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        spdlog::error("load test: cannot make a pipe for the server's output");
        return false;
    }
    std::vector<std::string> words{binary, "--http-port", "0", "--game-port", "0"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, which must stay unchanged until the spawn.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const int spawned = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, reads would never report the end of output, and the
    // drain thread could not finish.
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
    if (spawned != 0) {
        pid_ = -1;
        spdlog::error("load test: cannot start the server {}", binary);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    std::string pending;
    while ((httpPort_ == 0 || gamePort_ == 0) && std::chrono::steady_clock::now() < deadline) {
        pollfd wait{output_, POLLIN, 0};
        // The short timeout lets the loop check the deadline even when the server prints nothing.
        if (poll(&wait, 1, 200) <= 0) {
            continue;
        }
        char chunk[512];
        const ssize_t n = read(output_, chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        pending.append(chunk, static_cast<std::size_t>(n));
        // A read may end mid-line, so only complete lines are parsed and the remainder waits in
        // pending.
        for (std::size_t end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            httpPort_ = httpPort_ != 0 ? httpPort_ : PortOf(line, "http ");
            gamePort_ = gamePort_ != 0 ? gamePort_ : PortOf(line, "game ");
        }
    }
    if (httpPort_ == 0 || gamePort_ == 0) {
        spdlog::error("load test: the server {} did not print its ports", binary);
        Stop();
        return false;
    }
    // A full pipe would stall the server's logging, and with it the server.
    drain_ = std::thread([fd = output_, rest = std::move(pending)] {
        if (write(STDERR_FILENO, rest.data(), rest.size()) < 0) {
            return;
        }
        char chunk[4096];
        for (ssize_t n = read(fd, chunk, sizeof chunk); n > 0; n = read(fd, chunk, sizeof chunk)) {
            if (write(STDERR_FILENO, chunk, static_cast<std::size_t>(n)) < 0) {
                return;
            }
        }
    });
    return true;
}

void ServerProcess::Stop() {
    if (pid_ > 0) {
        // The order matters: the child's exit closes its end of the pipe, which ends the drain
        // thread's read, and only after the join is the descriptor closed.
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (drain_.joinable()) {
        drain_.join();
    }
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
    // Start waits only while a port is zero, so old values would end the next wait at once.
    httpPort_ = 0;
    gamePort_ = 0;
}
