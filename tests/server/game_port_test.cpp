/*
 * Runs a real server on loopback and puts its game port under pressure from clients that stall,
 * crowd in, use up descriptors or let output pile up. Most tests tighten one limit, create the
 * pressure, and then check both that the offending connection is closed and that well-behaved
 * players are still answered. Log lines are counted as well, since repeated trouble must not flood
 * the log. Server and test share one process, and therefore its descriptor limit.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/loopback.h"
#include "tests/support/case_table.h"
#include "tests/support/log_capture.h"

namespace {

using namespace loopback;
using std::chrono::milliseconds;

// The game port against hostile connections: slow, crowding, descriptor-hungry, not reading.
class GamePortTest : public testing::Test {
protected:
    void StartServer(const ServerOptions& options) {
        server_ = std::make_unique<Server>(options);
        ASSERT_TRUE(server_->Start());
    }

    // Replaces the game limits as a whole; the other options stay as the loopback setup gives
    // them.
    void StartServer(const GameLimits& limits) {
        ServerOptions options = LoopbackOptions();
        options.game = limits;
        StartServer(options);
    }

    // A connection that sends the header of a 32-byte frame and never its body.
    std::unique_ptr<TestClient> Intruder() {
        auto client = std::make_unique<TestClient>(server_->GamePort());
        // The length is little-endian, so 0x20 followed by three zero bytes reads as 32.
        client->SendRaw(std::vector<std::uint8_t>{0x20, 0x00, 0x00, 0x00});
        return client;
    }

    // Counts lines, not occurrences: a line holding the text twice counts once.
    static int CountLines(const LogCapture& log, const std::string& part) {
        const auto lines = log.Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& l) {
            return l.find(part) != std::string::npos;
        }));
    }

    // Whether the veteran's connection still answers.
    static bool Answers(JoinedPlayer& p) {
        p.client->Send(ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
        return p.client->WaitFor(ptm::Cmd_RankBoardResp).has_value();
    }

    // Captures start where a test asks, and end after the server has stopped: its threads
    // log until then.
    LogCapture& CaptureLog() { return log_.emplace(); }

    // Declared before server_ because members are destroyed in reverse order: the server goes
    // first, and the capture outlives its threads.
    std::optional<LogCapture> log_;
    std::unique_ptr<Server> server_;
};

// Each case shortens the one timeout that applies to its kind of connection.
struct TrickleCase {
    const char* label;
    bool verified;
    GameLimits limits;
};

using Trickling = CaseTable<GamePortTest, TrickleCase>;

TEST_P(Trickling, SingleBytesDoNotKeepAConnectionOpen) {
    const TrickleCase& c = GetParam();
    StartServer(c.limits);
    JoinedPlayer player;
    if (c.verified) {
        player = Join(*server_, "device-a");
        ASSERT_TRUE(player.client);
    } else {
        player.client = Intruder();
    }
    if (c.verified) {
        // The same unfinished frame that Intruder starts, but sent after a complete login.
        player.client->SendRaw(std::vector<std::uint8_t>{0x20, 0x00, 0x00, 0x00});
    }
    // Twenty bytes of the body, one every 100 ms: the frame never completes.
    for (int i = 0; i < 20; ++i) {
        // The gaps of about 100 ms stay well below the 400 ms timeout, while the whole trickle
        // lasts about 2 s. The connection therefore closes only if single bytes don't renew its
        // time.
        player.client->SendRaw(std::vector<std::uint8_t>{0x01});
        std::this_thread::sleep_for(milliseconds(100));
    }
    EXPECT_TRUE(player.client->WaitClosed());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Trickling,
    testing::Values(TrickleCase{"unverified", false, {.verifyTimeout = milliseconds(400)}},
                    TrickleCase{"verified", true, {.idleTimeout = milliseconds(400)}}),
    [](const auto& info) { return std::string(info.param.label); });

struct CrowdCase {
    const char* label;
    GameLimits limits;
};

using Crowding = CaseTable<GamePortTest, CrowdCase>;

TEST_P(Crowding, ANewcomerGetsInAndOnlyTheOldestUnverifiedMakeRoom) {
    StartServer(GetParam().limits);
    JoinedPlayer veteran = Join(*server_, "device-veteran");
    ASSERT_TRUE(veteran.client);
    std::vector<std::unique_ptr<TestClient>> intruders;
    // Eight are too many for either case: one allows four unverified connections from an address,
    // the other six connections in all, the veteran's included.
    for (int i = 0; i < 8; ++i) {
        intruders.push_back(Intruder());
    }
    JoinedPlayer newcomer = Join(*server_, "device-newcomer");
    ASSERT_TRUE(newcomer.client);
    EXPECT_NE(newcomer.entity, 0u);
    // The first intruder is the oldest unverified connection, so it has to go before the later
    // ones.
    EXPECT_TRUE(intruders.front()->WaitClosed());
    EXPECT_TRUE(Answers(veteran));
    EXPECT_TRUE(Answers(newcomer));
}

INSTANTIATE_TEST_SUITE_P(Cases, Crowding,
                         testing::Values(CrowdCase{"past_an_address_cap",
                                                   {.maxUnverifiedPerAddress = 4}},
                                         CrowdCase{"past_the_table_cap", {.maxConnections = 6}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(GamePortTest, AFullTableOfVerifiedClientsRefusesNewcomersWithOneLinePerSecond) {
    StartServer(GameLimits{.maxConnections = 2});
    JoinedPlayer a = Join(*server_, "device-a");
    JoinedPlayer b = Join(*server_, "device-b");
    ASSERT_TRUE(a.client && b.client);
    LogCapture& log = CaptureLog();
    for (int i = 0; i < 30; ++i) {
        // Each client waits to be closed before the next one connects, so the 30 refusals come one
        // after another.
        EXPECT_TRUE(TestClient(server_->GamePort()).WaitClosed());
    }
    EXPECT_EQ(CountLines(log, "newcomer refused"), 1);
    // The tick tells the rest once the second is over.
    std::this_thread::sleep_for(milliseconds(1200));
    // One line came with the first refusal and one sums up the other 30 - 1 = 29.
    EXPECT_EQ(CountLines(log, "newcomer refused"), 2);
    EXPECT_EQ(CountLines(log, "29 connection(s) closed"), 1);
    EXPECT_TRUE(Answers(a) && Answers(b));
}

TEST_F(GamePortTest, StartRaisesTheSoftDescriptorLimitToTheHardOne) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The lowered soft limit of 256 must lie clearly below the hard one, or raising it would show
    // nothing.
    if (limit.rlim_max < 512) {
        GTEST_SKIP() << "hard limit too small to lower";
    }
    limit.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    // Starts before the server does, because the line about the limit is logged during the start.
    LogCapture& log = CaptureLog();
    StartServer(GameLimits{});
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(limit.rlim_cur, limit.rlim_max);
    // Served as usual; the HTTP service also needs to be listening before it can stop.
    EXPECT_TRUE(Join(*server_, "device-a").client);
    EXPECT_EQ(CountLines(log, "(was 256)"), 1);
}

TEST_F(GamePortTest, OutOfDescriptorsTheAcceptLoopPausesAndLogsOnce) {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers probe memory through a pipe: with no descriptor left they report
    // objects as broken that are not.
    GTEST_SKIP() << "needs descriptors the sanitizers take";
#endif
    // Has to come before the limit is lowered, since starting raises the soft limit again.
    StartServer(GameLimits{});
    // The client's end exists before the descriptors run out; connecting needs no new one.
    const int waiting = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(waiting, 0);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit raised = limit;
    // Linux lists the open descriptors of the process in this directory, so its entries give their
    // number.
    const auto open =
        static_cast<rlim_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                          std::filesystem::directory_iterator{}));
    // Leaves little room above what is open, so the loop below soon fills it.
    limit.rlim_cur = open + 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    LogCapture& log = CaptureLog();
    // Gives the descriptors and the limit back however the test ends.
    struct Filler {
        rlimit raised;
        std::vector<int> fds;
        // Runs on an early return from a failed assertion, too.
        ~Filler() {
            for (const int fd : fds) {
                ::close(fd);
            }
            setrlimit(RLIMIT_NOFILE, &raised);
        }
    } filler{raised, {}};
    // Opens files until none is left. The server lives in this process, so its accept then fails
    // as well.
    for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY)) {
        filler.fds.push_back(fd);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server_->GamePort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Succeeds although the server can't accept yet: the kernel completes the handshake and keeps
    // the connection in the listen queue.
    ASSERT_EQ(::connect(waiting, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    std::this_thread::sleep_for(milliseconds(500));
    // A loop that retried without a pause would have logged many failures in half a second.
    EXPECT_EQ(CountLines(log, "accept failed"), 1);
    for (const int fd : filler.fds) {
        ::close(fd);
    }
    // The destructor closes whatever is still listed. By then these numbers may belong to the
    // server's own sockets, so the list must be empty.
    filler.fds.clear();
    setrlimit(RLIMIT_NOFILE, &raised);
    // Accepted once descriptors are free: a request before verification closes it.
    std::vector<std::uint8_t> request;
    PacketCodec::AppendFrame(ptm::Cmd_RankBoardReq, ptm::RankBoardReq(), request);
    ASSERT_EQ(::send(waiting, request.data(), request.size(), 0),
              static_cast<ssize_t>(request.size()));
    pollfd fd{waiting, POLLIN, 0};
    // The end of the stream counts as readable too, so this wakes on the close, within 5 seconds
    // at most.
    ASSERT_EQ(::poll(&fd, 1, 5000), 1);
    std::uint8_t byte = 0;
    EXPECT_EQ(::recv(waiting, &byte, 1, 0), 0) << "closed by the server";
    ::close(waiting);
}

TEST_F(GamePortTest, PastTheTotalOutputBudgetTheLargestQueueIsClosed) {
    ServerOptions options = UnbudgetedOptions();
    // A budget of 1 MiB, small enough for the flood below to exceed.
    options.game.maxQueuedBytes = 1024 * 1024;
    StartServer(options);
    JoinedPlayer a = Join(*server_, "device-a");
    JoinedPlayer greedy = Join(*server_, "device-greedy");
    ASSERT_TRUE(a.client && greedy.client);
    LogCapture& log = CaptureLog();
    FloodWithDebugRequests(*greedy.client);
    EXPECT_TRUE(greedy.client->WaitClosed());
    // The other player has only joined, so the flooding client holds the largest queue and is the
    // one to go.
    EXPECT_EQ(CountLines(log, "the largest output queue"), 1);
    EXPECT_TRUE(Answers(a));
}

}  // namespace
