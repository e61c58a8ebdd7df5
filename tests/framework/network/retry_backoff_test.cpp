/*
 * Checks that delays double from the first to the longest value, here 1, 2, 4, 8, then stay there
 * until Reset starts over.
 */
#include "framework/network/retry_backoff.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RetryBackoff, DoublesToTheLongestThenStaysThereUntilReset) {
    framework::RetryBackoff backoff(1.0, 8.0);
    std::vector<double> delays;
    for (int i = 0; i < 7; ++i)
        delays.push_back(backoff.NextDelay());
    EXPECT_EQ(delays, (std::vector<double>{1, 2, 4, 8, 8, 8, 8}));
    backoff.Reset();
    EXPECT_EQ(backoff.NextDelay(), 1.0);
}

}  // namespace
