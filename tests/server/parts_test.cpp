/*
 * Checks small parts of the server on their own, without a socket or a running world: the property
 * and AOI encodings, the grid, session tokens, tick statistics, log throttling and the connection
 * cap. Times are passed in as arguments, so expiry and intervals are tested without waiting.
 * Expected bytes and numbers are written out by hand, which pins the formats and not just that
 * writing and reading agree.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <set>

#include "server/aoi_grid.h"
#include "server/aoi_record.h"
#include "server/descriptor_limit.h"
#include "server/log_throttle.h"
#include "server/property_writer.h"
#include "server/session_tokens.h"
#include "server/tick_stats.h"

namespace {

TEST(PropertyWriter, WritesTheEntryLayoutTheClientReads) {
    PropertyWriter writer;
    writer.AddUInt32("State", 2);
    // An entry is the name, the type name and the value, with each name behind a two-byte length,
    // low byte first: 2 + 5 + 2 + 6 + 4 = 19 bytes. The length is passed because the literal holds
    // zero bytes.
    const std::string expected("\x05\x00State\x06\x00uint32\x02\x00\x00\x00", 19);
    EXPECT_EQ(writer.Data(), expected);
    writer.AddInt8("BuffState", 7);
    writer.AddFloat32("Speed", 1.0f);
    writer.AddString("Name", "");
    EXPECT_EQ(writer.Num(), 4u);
    const std::string tail = writer.Data().substr(19);
    // The literal is split where a letter after an escape would be read as another hex digit, as
    // the B of BuffState or the f of float32 would. 1.0f is 0x3f800000, low byte first, and the
    // empty string is just its two-byte length of 0.
    static constexpr char kTail[] =
        "\x09\x00"
        "BuffState\x04\x00int8\x07"
        "\x05\x00Speed\x07\x00"
        "float32\x00\x00\x80\x3f"
        "\x04\x00Name\x06\x00string\x00\x00";
    // The array's size includes the terminating zero, which is not part of the stream.
    EXPECT_EQ(tail, std::string(kTail, sizeof kTail - 1));
}

TEST(AoiRecord, FlagByteThenEnterAOI) {
    ptm::EnterAOI entity;
    entity.set_entityid(42);
    entity.set_entitytype("Player");
    const std::string enter = AoiRecord::Enter(entity);
    ASSERT_FALSE(enter.empty());
    EXPECT_NE(enter[0], 0);
    ptm::EnterAOI parsed;
    ASSERT_TRUE(parsed.ParseFromString(enter.substr(1)));
    EXPECT_EQ(parsed.entitytype(), "Player");

    // A leave record has the same message behind its flag, with the id but no type, so a reader
    // can parse both kinds alike.
    const std::string leave = AoiRecord::Leave(42);
    ASSERT_FALSE(leave.empty());
    EXPECT_EQ(leave[0], 0);
    ASSERT_TRUE(parsed.ParseFromString(leave.substr(1)));
    EXPECT_EQ(parsed.entityid(), 42u);
    // Parsing clears the message first, so the "Player" read above cannot linger here.
    EXPECT_TRUE(parsed.entitytype().empty());
}

TEST(AOIGrid, CellsCoverTheMapAndClampOutsidePositions) {
    const AOIGrid grid(96, 40, 16);
    EXPECT_EQ(grid.GridWidthNum(), 6);
    EXPECT_EQ(grid.GridHeightNum(), 3);  // 40 / 16 rounds up
    EXPECT_EQ(grid.CellIndex(0, 0), 0);
    EXPECT_EQ(grid.CellIndex(15.99f, 0), 0);
    EXPECT_EQ(grid.CellIndex(16, 0), 1);
    // Cells are numbered row by row: column 5 of row 2 is 2 * 6 + 5 = 17.
    EXPECT_EQ(grid.CellIndex(95.9f, 39.9f), 17);
    // x clamps to column 0 and z to row 2, which gives 2 * 6 + 0 = 12.
    EXPECT_EQ(grid.CellIndex(-5, 1000), 12);
    // Converting a NaN to an integer is undefined in C++, so it needs a defined cell of its own.
    EXPECT_EQ(grid.CellIndex(std::numeric_limits<float>::quiet_NaN(), 0), 0);
}

TEST(AOIGrid, ACellSeesItselfAndItsEightNeighboursOnly) {
    const AOIGrid grid(64, 64, 16);
    std::set<int> seen;
    grid.ForEachVisibleCell(5, [&](int cell) { seen.insert(cell); });  // (1, 1)
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 4, 5, 6, 8, 9, 10}));
    // Sight is checked in both directions, because two pawns must agree on whether they see each
    // other.
    for (int cell = 0; cell < 16; ++cell) {
        EXPECT_EQ(grid.Sees(5, cell), seen.contains(cell)) << cell;
        EXPECT_EQ(grid.Sees(cell, 5), seen.contains(cell)) << cell;
    }
    seen.clear();
    grid.ForEachVisibleCell(3, [&](int cell) { seen.insert(cell); });  // corner (3, 0)
    EXPECT_EQ(seen, (std::set<int>{2, 3, 6, 7}));
    // Cells 3 and 4 are neighbours by number only: one ends row 0 and the other starts row 1,
    // three columns away.
    EXPECT_FALSE(grid.Sees(3, 4)) << "no wrap-around from a row's end to the next row";
}

TEST(SessionTokens, ConstantTimeEqualsComparesWholeStrings) {
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_TRUE(ConstantTimeEquals("", ""));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    // A prefix is not a match: the lengths must agree too.
    EXPECT_FALSE(ConstantTimeEquals("abc", "ab"));
    EXPECT_FALSE(ConstantTimeEquals("", "a"));
}

TEST(SessionTokens, TokensAreRandomHexAndExpire) {
    using Clock = SessionTokens::Clock;
    SessionTokens tokens(std::chrono::seconds(60));
    const Clock::time_point now = Clock::now();
    std::set<std::string> issued;
    for (std::uint64_t uid = 1; uid <= 50; ++uid) {
        const std::string token = tokens.Issue(uid, now);
        // 32 hex digits carry 128 bits.
        EXPECT_EQ(token.size(), 32u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
        issued.insert(token);
    }
    EXPECT_EQ(issued.size(), 50u);
    const std::string token = tokens.Issue(7, now);
    // The lifetime excludes its end: a token of 60 seconds passes at 59 and fails at exactly 60.
    // It is also tied to its uid, so user 8 cannot use the token of user 7.
    EXPECT_TRUE(tokens.Check(7, token, now + std::chrono::seconds(59)));
    EXPECT_FALSE(tokens.Check(8, token, now));
    EXPECT_FALSE(tokens.Check(7, token, now + std::chrono::seconds(60)));
    tokens.DropExpired(now + std::chrono::seconds(61));
    EXPECT_EQ(tokens.Size(), 0u);
}

}  // namespace

namespace {

TEST(TickStats, PercentilesAreBucketUpperBounds) {
    TickStats stats;
    EXPECT_EQ(stats.DurationPercentile(99), 0);
    for (int i = 0; i < 98; ++i) {
        stats.Record(std::chrono::microseconds(40), std::chrono::microseconds(0));
    }
    stats.Record(std::chrono::microseconds(4000), std::chrono::microseconds(0));
    stats.Record(std::chrono::microseconds(4000), std::chrono::microseconds(2000000));
    // Of the 100 samples, 98 took 40 us and fall in the bucket that ends at 50. The 99th in order
    // is the first of 4000 us, whose bucket ends at 5000. A lateness of 0 still reports 10, the
    // end of the first bucket.
    EXPECT_EQ(stats.DurationPercentile(50), 50);
    EXPECT_EQ(stats.DurationPercentile(99), 5000);
    EXPECT_EQ(stats.LatenessPercentile(50), 10);
    EXPECT_EQ(stats.LatenessPercentile(100), 10000000) << "beyond the last bucket";
}

}  // namespace

namespace {

TEST(LogThrottle, OneLineAtOnceThenTheCountOncePerIntervalAndCause) {
    using std::chrono::milliseconds;
    std::vector<std::string> lines;
    LogThrottle throttle(std::chrono::seconds(1), [&](const std::string& cause, std::uint64_t n) {
        lines.push_back(cause + " " + std::to_string(n));
    });
    const auto t0 = LogThrottle::Clock::time_point() + std::chrono::hours(1);
    // Each cause is noted 50 times within 50 ms: the first is told at once as 1, and the other 49
    // wait for the interval to end.
    for (int i = 0; i < 50; ++i) {
        throttle.Note("full", t0 + milliseconds(i));
        throttle.Note("slow", t0 + milliseconds(i));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"full 1", "slow 1"}));
    throttle.Flush(t0 + milliseconds(999));
    EXPECT_EQ(lines.size(), 2u);
    throttle.Flush(t0 + milliseconds(1000));
    EXPECT_EQ(lines, (std::vector<std::string>{"full 1", "slow 1", "full 49", "slow 49"}));
    // A quiet second later the next event is told at once again.
    throttle.Flush(t0 + milliseconds(2000));
    throttle.Note("full", t0 + milliseconds(2500));
    EXPECT_EQ(lines.back(), "full 1");
    // The flush at 2000 ms had nothing to count and added no line, so only the new event makes the
    // fifth.
    EXPECT_EQ(lines.size(), 5u);
}

struct CapCase {
    std::size_t wanted;
    std::uint64_t softLimit;
    std::size_t cap;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of CapCase.
// Without it a failure would show the raw bytes of the case.
void PrintTo(const CapCase& c, std::ostream* os) {
    *os << c.wanted << " under " << c.softLimit;
}

class ConnectionCap : public testing::TestWithParam<CapCase> {};

TEST_P(ConnectionCap, LeavesRoomForTheRestOfTheServer) {
    const CapCase& c = GetParam();
    EXPECT_EQ(DescriptorLimit::ConnectionCap(c.wanted, c.softLimit), c.cap);
}

// With 4096 wanted, a limit of 1024 allows 704 and keeps 320 descriptors back, while 256 allows
// 128, half of it. A wish that fits, such as 6 under 1024, is left as it is.
INSTANTIATE_TEST_SUITE_P(Cases, ConnectionCap,
                         testing::Values(CapCase{4096, 1024, 704}, CapCase{4096, 1048576, 4096},
                                         CapCase{4096, 256, 128}, CapCase{6, 1024, 6}),
                         [](const auto& info) {
                             // The name is built from both numbers, so each pair may appear once:
                             // GoogleTest rejects duplicate names.
                             return std::to_string(info.param.wanted) + "_under_" +
                                    std::to_string(info.param.softLimit);
                         });

}  // namespace
