#pragma once

#include <chrono>
#include <optional>

#include "server/token_bucket.h"
#include "server/world_settings.h"

// What one session may ask of the world: moves and all requests each have a token bucket,
// and a request past either is dropped. Drops less than a second apart make one burst; a
// session whose burst lasts RequestLimits::closeAfter is closed.
class RequestBudget {
public:
    using Clock = std::chrono::steady_clock;
    enum class Verdict { Pass, Drop, FirstDropOfBurst, Close };

    explicit RequestBudget(const RequestLimits& limits, Clock::time_point now = {});

    Verdict Admit(bool move, Clock::time_point now);

private:
    static constexpr std::chrono::seconds kQuiet{1};

    TokenBucket moves_;
    TokenBucket all_;
    Clock::duration closeAfter_;
    std::optional<Clock::time_point> burstSince_;
    Clock::time_point lastDrop_;
};
