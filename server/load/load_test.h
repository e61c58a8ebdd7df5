#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/load/load_test_options.h"

// Drives many protocol clients against a server on loopback: each logs in, names itself,
// enters, walks at 15 Hz between random points and asks the rank board every 2 s.
class LoadTest {
public:
    struct Report {
        int clients = 0;
        int entered = 0;
        int closedByServer = 0;
        double seconds = 0;
        std::uint64_t messagesIn = 0;
        std::uint64_t messagesOut = 0;
        std::uint64_t bytesIn = 0;
        std::uint64_t rankRequests = 0;
        std::uint64_t rankReplies = 0;
        std::uint64_t bombs = 0;
        double rankP50Ms = 0;
        double rankP99Ms = 0;
        double rankMaxMs = 0;
        // How late the load clients' own timers fired, p99: when it nears the round trip, the
        // load threads, not the server, hold the replies.
        double clientLagP99Ms = 0;
        // The round trip's p99 up to the kernel's receipt of the reply, before a load thread
        // read it.
        double rankArrivalP99Ms = 0;
        // The server's own figures over the run, when a server process was measured.
        bool serverMeasured = false;
        double serverUserSeconds = 0;
        double serverSystemSeconds = 0;
        double serverWaitSeconds = 0;
        // The load clients' own CPU over the run.
        double clientCpuSeconds = 0;
        // The machine's one-minute load average at the run's end: figures of a busy machine
        // are read beside it.
        double loadAverage = 0;
        std::uint64_t serverPeakRssKb = 0;

        // The server's CPU over the run, in cores.
        double ServerCores() const;
        std::string Text() const;
        // One line per run, under one heading.
        static std::string Table(const std::vector<Report>& reports);
    };

    explicit LoadTest(LoadTestOptions options) : options_(std::move(options)) {}

    // False, with an error line, when the options are out of bounds, a server to start does
    // not start or no client logs in.
    bool Run(Report& report);

private:
    bool Drive(Report& report);

    LoadTestOptions options_;
};
