#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

// Durations of the world's periodic tick and how late each tick started, in a fixed set of
// buckets so that a long run costs no memory.
class TickStats {
public:
    void Record(std::chrono::microseconds duration, std::chrono::microseconds lateness);
    // Percentile (0..100) in microseconds, the upper bound of its bucket.
    std::int64_t DurationPercentile(double percent) const;
    std::int64_t LatenessPercentile(double percent) const;
    std::string Summary() const;

private:
    // Bucket i holds values below kBounds[i] microseconds; the last one everything above.
    static constexpr std::array<std::int64_t, 24> kBounds = {
        10,   20,   50,    100,   200,   300,   500,   750,   1000,   1500,   2000,   3000,
        5000, 7500, 10000, 15000, 20000, 30000, 50000, 75000, 100000, 200000, 500000, 1000000};
    using Histogram = std::array<std::uint64_t, kBounds.size() + 1>;

    static void Add(Histogram& histogram, std::int64_t micros);
    std::int64_t Percentile(const Histogram& histogram, double percent) const;

    Histogram duration_{};
    Histogram lateness_{};
    std::uint64_t count_ = 0;
};
