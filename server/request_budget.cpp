/*
 * Admits or drops one request at a time and times runs of drops, telling a brief excess from one
 * that goes on.
 */
#include "server/request_budget.h"

RequestBudget::RequestBudget(const RequestLimits& limits, Clock::time_point now)
    : moves_(limits.movesPerSecond, limits.moveBurst, now),
      all_(limits.requestsPerSecond, limits.requestBurst, now),
      closeAfter_(limits.closeAfter) {}

RequestBudget::Verdict RequestBudget::Admit(bool move, Clock::time_point now) {
    // Read before lastDrop_ changes below. Requests that pass within kQuiet of a drop do not end
    // the burst.
    const bool inBurst = burstSince_.has_value() && now - lastDrop_ <= kQuiet;
    if ((!move || moves_.Take(now)) && all_.Take(now)) {
        if (!inBurst) {
            burstSince_.reset();
        }
        return Verdict::Pass;
    }
    lastDrop_ = now;
    if (!inBurst) {
        burstSince_ = now;
        return Verdict::FirstDropOfBurst;
    }
    return now - *burstSince_ >= closeAfter_ ? Verdict::Close : Verdict::Drop;
}
