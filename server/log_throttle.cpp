/*
 * Keeps a start time and a repeat count per cause; Note flushes first, so a cause whose quiet
 * interval has passed counts as new.
 */
#include "server/log_throttle.h"

void LogThrottle::Note(const std::string& cause, Clock::time_point now) {
    Flush(now);
    const auto [it, quiet] = causes_.try_emplace(cause);
    if (quiet) {
        it->second.since = now;
        writer_(cause, 1);
        return;
    }
    ++it->second.count;
}

void LogThrottle::Flush(Clock::time_point now) {
    for (auto it = causes_.begin(); it != causes_.end();) {
        if (now - it->second.since < interval_) {
            ++it;
            continue;
        }
        if (it->second.count > 0) {
            writer_(it->first, it->second.count);
            // The cause is still active, so a new interval begins with nothing counted.
            it->second = Cause{now, 0};
            ++it;
        } else {
            it = causes_.erase(it);
        }
    }
}
