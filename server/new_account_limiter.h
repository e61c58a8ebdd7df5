#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

// New accounts per client address: one token bucket each, refilled at a steady rate.
// Used on the game thread only.
class NewAccountLimiter {
public:
    using Clock = std::chrono::steady_clock;

    struct Verdict {
        bool allowed = false;
        // The first refusal since the address last got a token: worth one log line.
        bool firstRefusal = false;
    };

    // Past maxAddresses tracked at once, full buckets are forgotten; when none is full, new
    // addresses are refused rather than tracked without bound.
    NewAccountLimiter(double perMinute, double burst, std::size_t maxAddresses = 65536);

    Verdict TryTake(std::string_view address, Clock::time_point now);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point updated;
        bool refusing = false;
    };

    double TokensAt(const Bucket& bucket, Clock::time_point now) const;
    void Refill(Bucket& bucket, Clock::time_point now) const;
    void ForgetFullBuckets(Clock::time_point now);

    double perSecond_;
    double burst_;
    std::size_t maxAddresses_;
    std::unordered_map<std::string, Bucket> buckets_;
};
