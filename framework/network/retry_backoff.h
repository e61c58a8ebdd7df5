#pragma once

namespace framework {

// Seconds to wait before each retry of a request that keeps failing: doubling from the first
// delay up to the longest, then the longest for ever.
class RetryBackoff {
public:
    RetryBackoff(double firstSeconds, double longestSeconds)
        : first_(firstSeconds), longest_(longestSeconds), next_(firstSeconds) {}

    double NextDelay() {
        const double delay = next_;
        next_ = next_ * 2 < longest_ ? next_ * 2 : longest_;
        return delay;
    }
    void Reset() { next_ = first_; }

private:
    double first_;
    double longest_;
    double next_;
};

}  // namespace framework
