/*
 * Launches programs as child processes through ServerProcess and checks both outcomes: a start
 * that yields two distinct ports and a process that can be measured, and starts that fail and
 * leave no pid behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/load/server_process.h"
#include "tests/support/case_table.h"

namespace {

TEST(ServerProcessTest, StartsTheServerOnFreePortsMeasuresItAndStopsIt) {
    ServerProcess server;
    ASSERT_TRUE(server.Start(BLASTGRID_SERVER_BINARY, {"--db", ":memory:", "--log-level", "warn"}));
    EXPECT_NE(server.HttpPort(), 0);
    EXPECT_NE(server.GamePort(), 0);
    EXPECT_NE(server.HttpPort(), server.GamePort());
    // Kept in a local because the process is looked up by this pid again after Stop.
    const pid_t pid = server.Pid();
    const std::optional<ProcessUsage> usage = ProcessUsage::Of(pid);
    ASSERT_TRUE(usage.has_value());
    EXPECT_GT(usage->peakRssKb, 0u);
    EXPECT_GE(usage->user.count(), 0.0);
    server.Stop();
    EXPECT_FALSE(ProcessUsage::Of(pid).has_value()) << "the stopped server was reaped";
}

struct FailedStart {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores.
    const char* label;
    std::string binary;
    std::vector<std::string> arguments;
};

class ServerProcessFails : public testing::TestWithParam<FailedStart> {};

// A start counts only when both ports are known, so a binary that cannot run and one that exits
// early fail alike.
TEST_P(ServerProcessFails, WithoutBothPortsPrinted) {
    ServerProcess server;
    EXPECT_FALSE(server.Start(GetParam().binary, GetParam().arguments));
    EXPECT_EQ(server.Pid(), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerProcessFails,
    testing::Values(FailedStart{"missing_binary", "/nonexistent/blastgrid-server", {}},
                    FailedStart{"exits_at_once", "/bin/true", {}},
                    FailedStart{"bad_option", BLASTGRID_SERVER_BINARY, {"--no-such-option"}}),
    [](const auto& info) { return std::string(info.param.label); });
}  // namespace
