#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// What the kernel has counted for one process: CPU time, time its threads waited for a CPU
// while ready to run (a busy machine shows here, not in the CPU time), and peak resident
// memory.
struct ProcessUsage {
    std::chrono::duration<double> user{0};
    std::chrono::duration<double> system{0};
    std::chrono::duration<double> waitingForCpu{0};
    std::uint64_t peakRssKb = 0;

    // From /proc; nothing when the process is gone or cannot be read.
    static std::optional<ProcessUsage> Of(pid_t pid);
};

// A server binary started for one load run on free loopback ports, stopped with SIGTERM.
// What it prints after its ports goes on to our standard error.
class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts `binary` with the given arguments plus free ports and waits until it prints them;
    // false, with an error line, when it does not start or does not print them in time.
    bool Start(const std::string& binary, const std::vector<std::string>& arguments);
    // Waits for it to exit; safe to call when it never started.
    void Stop();

    pid_t Pid() const { return pid_; }
    std::uint16_t HttpPort() const { return httpPort_; }
    std::uint16_t GamePort() const { return gamePort_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::thread drain_;
    std::uint16_t httpPort_ = 0;
    std::uint16_t gamePort_ = 0;
};
