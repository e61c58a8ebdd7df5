/*
 * Checks that a capture takes over the default spdlog logger for its own lifetime, records just
 * its own lines, and puts the previous logger back.
 */
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace {

TEST(LogCapture, SeesItsOwnLinesOnly) {
    {
        LogCapture earlier;
        spdlog::warn("from before");
    }
    LogCapture log;
    spdlog::info("parse id {} failed", 7);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"info parse id 7 failed"});
}

// A server thread takes the default logger before the capture ends and writes after it.
TEST(LogCapture, ALoggerTakenDuringACaptureOutlivesIt) {
    spdlog::logger* taken = nullptr;
    {
        LogCapture log;
        taken = spdlog::default_logger_raw();
    }
    // The raw pointer owns nothing, so this write is valid only while the capture's logger stays
    // alive past its scope.
    taken->error("written after the capture ended");
    LogCapture next;
    EXPECT_TRUE(next.Lines().empty());
}

TEST(LogCapture, PutsThePreviousLoggerBack) {
    const auto previous = spdlog::default_logger();
    { LogCapture log; }
    EXPECT_EQ(spdlog::default_logger(), previous);
}

}  // namespace
