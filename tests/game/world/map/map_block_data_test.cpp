/*
 * Checks the block grid built from row 1 of the map table: its keys, repeated cells, a missing
 * row, and the marks that decide whether an explosion stops. CheckBlock is a query that also
 * changes the grid, since it marks a destructible block as destroyed. The order of calls within a
 * test therefore matters, and each test builds its own grid.
 */
#include "game/world/map/map_block_data.h"

#include <gtest/gtest.h>

#include <string>

#include "game/world/config/map_cfg_reader.h"
#include "tests/support/log_capture.h"

namespace {

// A failed parse is reported but the reader is still returned. Callers keep it in a local because
// the grid is given its address.
MapCfgReader Maps(const std::string& rows) {
    MapCfgReader reader;
    EXPECT_TRUE(reader.Init(rows));
    return reader;
}

// Row 1 with an indestructible wall at (0, 0), destructible blocks at (2, 3) and (-1, 0), and
// (2, 3) listed a second time as indestructible.
constexpr const char* kRow1 = R"([{"Id": 1, "BlockItem": [
    {"X": 0, "Y": 0, "Type": 0}, {"X": 2, "Y": 3, "Type": 1}, {"X": -1, "Y": 0, "Type": 2},
    {"X": 2, "Y": 3, "Type": 0}]}])";

TEST(MapBlockDataTest, KeysAreColumnColonRowWithTheirSigns) {
    EXPECT_EQ(MapBlockData::Key(-1, 0), "-1:0");
    EXPECT_EQ(MapBlockData::Key(3, -2), "3:-2");
}

TEST(MapBlockDataTest, ARepeatedCellKeepsItsFirstEntry) {
    LogCapture log;
    const MapCfgReader maps = Maps(kRow1);
    const MapBlockData grid(&maps);
    // Four entries name three different cells. The kept type below is 1, from the first (2, 3)
    // entry, not 0 from the second.
    EXPECT_EQ(grid.Count(), 3u);
    ASSERT_NE(grid.Find(2, 3), nullptr);
    EXPECT_EQ(grid.Find(2, 3)->Type, 1);
    EXPECT_TRUE(
        log.Contains("warning MapBlockData: cell 2:3 is listed twice; the first entry is kept"));
}

TEST(MapBlockDataTest, WithoutRowOneTheGridIsEmpty) {
    LogCapture log;
    const MapCfgReader maps = Maps(R"([{"Id": 2, "BlockItem": [{"X": 0, "Y": 0}]}])");
    MapBlockData grid(&maps);
    EXPECT_EQ(grid.Count(), 0u);
    EXPECT_FALSE(grid.CheckBlock(0, 0));
    EXPECT_TRUE(
        log.Contains("error MapBlockData: the map table has no row 1; the block grid is empty"));
    // Having no table at all also gives an empty grid.
    EXPECT_EQ(MapBlockData(nullptr).Count(), 0u);
}

TEST(MapBlockDataTest, ExplosionsStopAtWallsAlwaysAndAtABlockOnceUntilItStandsAgain) {
    const MapCfgReader maps = Maps(kRow1);
    MapBlockData grid(&maps);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(grid.CheckBlock(0, 0));
    }
    // The first check stops the explosion and leaves the mark; the second finds the mark and lets
    // it pass.
    EXPECT_TRUE(grid.CheckBlock(-1, 0));
    EXPECT_FALSE(grid.CheckBlock(-1, 0));
    EXPECT_EQ(grid.DestroyedMarks(), std::vector<std::string>{"-1:0"});
    // A report of "destroyed" keeps the mark; only "standing" clears it.
    grid.SetState(-1, 0, 1);
    EXPECT_FALSE(grid.CheckBlock(-1, 0));
    grid.SetState(-1, 0, 0);
    EXPECT_TRUE(grid.DestroyedMarks().empty());
    EXPECT_TRUE(grid.CheckBlock(-1, 0));
    EXPECT_EQ(grid.Find(-1, 0)->State, 0);
}

TEST(MapBlockDataTest, AnEmptyCellLetsExplosionsPassAndGainsNoBlock) {
    const MapCfgReader maps = Maps(kRow1);
    MapBlockData grid(&maps);
    EXPECT_FALSE(grid.CheckBlock(5, 5));
    // Setting a state on a cell without a block is ignored and does not create one.
    grid.SetState(5, 5, 1);
    EXPECT_EQ(grid.Find(5, 5), nullptr);
    EXPECT_EQ(grid.Count(), 3u);
}

}  // namespace
