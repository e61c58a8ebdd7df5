#pragma once

#include <algorithm>
#include <chrono>

// A token bucket: rate tokens a second, at most burst saved up, starting full.
class TokenBucket {
public:
    using Clock = std::chrono::steady_clock;

    TokenBucket(double rate, double burst, Clock::time_point now)
        : rate_(rate), burst_(burst), tokens_(burst), last_(now) {}

    // Takes one token when there is one.
    bool Take(Clock::time_point now) {
        if (now > last_) {
            tokens_ = std::min(
                burst_, tokens_ + rate_ * std::chrono::duration<double>(now - last_).count());
            last_ = now;
        }
        if (tokens_ < 1) {
            return false;
        }
        tokens_ -= 1;
        return true;
    }

private:
    double rate_;
    double burst_;
    double tokens_;
    Clock::time_point last_;
};
