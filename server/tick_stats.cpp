/*
 * Sorts tick durations and start delays into two histograms that share one sample count;
 * percentiles come from bucket bounds, so they are upper limits rather than measured values.
 */
#include "server/tick_stats.h"

#include <fmt/format.h>

void TickStats::Record(std::chrono::microseconds duration, std::chrono::microseconds lateness) {
    Add(duration_, duration.count());
    Add(lateness_, lateness.count());
    ++count_;
}

std::int64_t TickStats::DurationPercentile(double percent) const {
    return Percentile(duration_, percent);
}

std::int64_t TickStats::LatenessPercentile(double percent) const {
    return Percentile(lateness_, percent);
}

std::string TickStats::Summary() const {
    return fmt::format(
        "ticks {}: duration p50 <{} us, p99 <{} us; start late p50 <{} us, p99 <{} us", count_,
        DurationPercentile(50), DurationPercentile(99), LatenessPercentile(50),
        LatenessPercentile(99));
}

void TickStats::Add(Histogram& histogram, std::int64_t micros) {
    std::size_t i = 0;
    // A value equal to a bound moves up: 10 goes to bucket 1, and 1000000 or more to the last.
    while (i < kBounds.size() && micros >= kBounds[i]) {
        ++i;
    }
    ++histogram[i];
}

std::int64_t TickStats::Percentile(const Histogram& histogram, double percent) const {
    if (count_ == 0) {
        return 0;
    }
    // Record feeds both histograms, so either sums to count_. With 100 ticks, percent 99 needs
    // more than 99 seen; percent 100 cannot exceed count_, hence the equality test below.
    const auto wanted = static_cast<std::uint64_t>(static_cast<double>(count_) * percent / 100.0);
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < histogram.size(); ++i) {
        seen += histogram[i];
        if (seen > wanted || seen == count_) {
            return i < kBounds.size() ? kBounds[i] : kBounds.back() * 10;
        }
    }
    return kBounds.back() * 10;
}
