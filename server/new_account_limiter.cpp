/*
 * Limits new accounts per address with a token bucket that starts full and is refilled on use,
 * from the time since its last update, so no timer runs. TryTake finds or creates the bucket,
 * refills it, then spends one token or refuses. The map is swept when an unknown address arrives
 * and the limit is reached.
 */
#include "server/new_account_limiter.h"

#include <algorithm>

NewAccountLimiter::NewAccountLimiter(double perMinute, double burst, std::size_t maxAddresses)
    : perSecond_(perMinute / 60.0), burst_(burst), maxAddresses_(maxAddresses) {}

NewAccountLimiter::Verdict NewAccountLimiter::TryTake(std::string_view address,
                                                      Clock::time_point now) {
    auto found = buckets_.find(std::string(address));
    if (found == buckets_.end()) {
        if (buckets_.size() >= maxAddresses_) {
            ForgetFullBuckets(now);
        }
        if (buckets_.size() >= maxAddresses_) {
            return Verdict{false, false};
        }
        found = buckets_.emplace(std::string(address), Bucket{burst_, now, false}).first;
    }
    Bucket& bucket = found->second;
    Refill(bucket, now);
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        bucket.refusing = false;
        return Verdict{true, false};
    }
    const bool first = !bucket.refusing;
    bucket.refusing = true;
    return Verdict{false, first};
}

double NewAccountLimiter::TokensAt(const Bucket& bucket, Clock::time_point now) const {
    const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
    // At 6 per minute perSecond_ is 0.1, so ten seconds earn one token. An earlier now earns
    // nothing.
    return std::min(burst_, bucket.tokens + std::max(0.0, elapsed) * perSecond_);
}

void NewAccountLimiter::Refill(Bucket& bucket, Clock::time_point now) const {
    bucket.tokens = TokensAt(bucket, now);
    // Never moves back, or the same time would be credited twice.
    bucket.updated = std::max(bucket.updated, now);
}

void NewAccountLimiter::ForgetFullBuckets(Clock::time_point now) {
    // With a burst of at least 1, a full bucket answers just as a new one would, so forgetting it
    // gives nothing away.
    std::erase_if(buckets_,
                  [&](const auto& entry) { return TokensAt(entry.second, now) >= burst_; });
}
