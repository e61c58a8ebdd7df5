#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

// Log lines for repeated events, at most one per cause and interval: the first event of a
// quiet cause is told at once; those that follow within the interval are counted and told
// with their count when the interval is over.
class LogThrottle {
public:
    using Clock = std::chrono::steady_clock;
    using Writer = std::function<void(const std::string& cause, std::uint64_t count)>;

    LogThrottle(Clock::duration interval, Writer writer)
        : interval_(interval), writer_(std::move(writer)) {}

    void Note(const std::string& cause, Clock::time_point now);
    // Tells the counts whose interval is over; call it now and then.
    void Flush(Clock::time_point now);

private:
    struct Cause {
        Clock::time_point since;
        std::uint64_t count = 0;
    };

    Clock::duration interval_;
    Writer writer_;
    std::map<std::string, Cause> causes_;
};
