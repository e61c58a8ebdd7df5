#pragma once

#include <cstdint>
#include <string>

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

        std::string Text() const;
    };

    explicit LoadTest(LoadTestOptions options) : options_(std::move(options)) {}

    // False, with an error line, when the options are out of bounds or no client logs in.
    bool Run(Report& report);

private:
    LoadTestOptions options_;
};
