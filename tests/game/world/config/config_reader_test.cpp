/*
 * Checks that the JSON tables for maps and roles are read strictly, and that the shipped ones hold
 * what the game relies on. A reader's Init turns a text into rows, kept in file order in datas and
 * by id in DataMap. A text that does not parse leaves the reader empty and logs one error.
 * ConfigReader owns one reader per table and loads them from a folder, which the last fixture does
 * with the real files.
 */
#include "game/world/config/config_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>

#include "tests/support/case_table.h"
#include "tests/support/log_capture.h"

namespace {

struct ParseCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* label;
    const char* text;
    bool ok;
    // Rows kept, not rows in the text: the duplicate case has three and keeps two. A failed parse
    // keeps none, even if its first row was good.
    std::size_t rows;
    const char* logLine;  // expected line, or null for none
};

class TableParse : public testing::TestWithParam<ParseCase> {};

TEST_P(TableParse, RowsAndLogLines) {
    const ParseCase& c = GetParam();
    // Created before Init, so that it is listening when the lines are written.
    LogCapture log;
    RoleCfgReader reader;
    EXPECT_EQ(reader.Init(c.text), c.ok);
    EXPECT_EQ(reader.datas.size(), c.rows);
    // Both containers must agree, so a dropped duplicate may not linger in either of them.
    EXPECT_EQ(reader.DataMap.size(), c.rows);
    if (c.logLine != nullptr) {
        EXPECT_TRUE(log.Contains(c.logLine)) << testing::PrintToString(log.Lines());
    } else {
        // A null logLine demands complete silence, which is stricter than the absence of one
        // particular line.
        EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableParse,
    testing::Values(
        ParseCase{"two_rows", R"([{"Id":1},{"Id":2}])", true, 2, nullptr},
        ParseCase{"empty_array", "[]", true, 0, nullptr},
        ParseCase{"duplicate_id", R"([{"Id":4,"Name":"a"},{"Id":4,"Name":"b"},{"Id":5}])", true, 2,
                  "warning config table RoleCfg: duplicate Id 4, the first row is kept"},
        ParseCase{"not_json", "[{\"Id\":1,", false, 0,
                  "error config table RoleCfg does not parse: expected a JSON array of rows"},
        ParseCase{"object_not_array", R"({"Id":1})", false, 0,
                  "error config table RoleCfg does not parse: expected a JSON array of rows"},
        ParseCase{"row_not_object", R"([{"Id":1}, 7])", false, 0,
                  "error config table RoleCfg does not parse: a row is not an object"}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.label); });

TEST(TableReader, DuplicateKeepsTheFirstRowInFileOrder) {
    RoleCfgReader reader;
    ASSERT_TRUE(reader.Init(R"([{"Id":4,"Name":"a"},{"Id":2},{"Id":4,"Name":"b"}])"));
    ASSERT_NE(reader.GetItem(4), nullptr);
    EXPECT_EQ(reader.GetItem(4)->Name, "a");
    // Order is that of the text, 4 before 2, and not sorted by id.
    EXPECT_EQ(reader.datas[0].Id, 4);
    EXPECT_EQ(reader.datas[1].Id, 2);
    EXPECT_EQ(reader.GetItem(3), nullptr);
}

TEST(TableReader, WrongFieldTypeRejectsTheTableAndForgetsEarlierRows) {
    LogCapture log;
    RoleCfgReader reader;
    ASSERT_TRUE(reader.Init(R"([{"Id":1}])"));
    // The rejected text has an Id 1 as well. A null result below thus rules out both the row of
    // the earlier table and a half-read row of this one.
    EXPECT_FALSE(reader.Init(R"([{"Id":1,"BaseSpeed":"fast"}])"));
    EXPECT_TRUE(reader.datas.empty());
    EXPECT_EQ(reader.GetItem(1), nullptr);
    ASSERT_FALSE(log.Lines().empty());
    // Just the start is compared, since the rest of the line describes the particular parse error.
    EXPECT_EQ(log.Lines().back().rfind("error config table RoleCfg does not parse: ", 0), 0u);
}

TEST(TableReader, ReadsEveryFieldAndLeavesAbsentOnesAtZero) {
    MapCfgReader maps;
    ASSERT_TRUE(maps.Init(R"([{"Id":1,"Width":9,"Height":7,"SpawnPoint":[{"X":1,"Y":2}],
                              "BlockItem":[{"X":3,"Y":-2,"Type":1},{"X":0,"Y":0}]},{"Id":2}])"));
    const MapCfg* map = maps.GetItem(1);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->Width, 9);
    EXPECT_EQ(map->Height, 7);
    ASSERT_EQ(map->SpawnPoint.size(), 1u);
    EXPECT_EQ(map->SpawnPoint[0].Y, 2);
    ASSERT_EQ(map->BlockItem.size(), 2u);
    // Negative coordinates come through unchanged: the reader does not check them against Width
    // and Height. The map test further down does that for the shipped table.
    EXPECT_EQ(map->BlockItem[0].Y, -2);
    EXPECT_EQ(map->BlockItem[0].Type, 1);
    // This block names no Type and reads as 0, which the arena test below counts as a wall.
    EXPECT_EQ(map->BlockItem[1].Type, 0);
    EXPECT_TRUE(maps.GetItem(2)->BlockItem.empty());

    RoleCfgReader roles;
    ASSERT_TRUE(roles.Init(R"([{"Id":3,"Name":"n","ResName":"r","BaseSpeed":3.5,"BasePower":2,
        "BaseCount":1,"MaxSpeed":6,"MaxPower":6,"MaxCount":4,"Skill":"s","SkillSound":"t"}])"));
    const RoleCfg* role = roles.GetItem(3);
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->ResName, "r");
    EXPECT_DOUBLE_EQ(role->BaseSpeed, 3.5);
    EXPECT_EQ(role->BasePower, 2);
    EXPECT_DOUBLE_EQ(role->MaxSpeed, 6.0);
    EXPECT_EQ(role->MaxCount, 4);
    EXPECT_EQ(role->SkillSound, "t");
}

TEST(ConfigReader, RegistersBothTablesByName) {
    ConfigReader config;
    ASSERT_EQ(config.ConfigDict().size(), 2u);
    // The dictionary points at the very readers that the getters return, so rows loaded by either
    // way are seen by both.
    EXPECT_EQ(config.ConfigDict().at("MapCfg"), &config.GetMapCfgReader());
    EXPECT_EQ(config.ConfigDict().at("RoleCfg"), &config.GetRoleCfgReader());
}

TEST(ConfigReader, MissingFolderFailsWithALinePerTable) {
    LogCapture log;
    ConfigReader config;
    EXPECT_FALSE(config.LoadFolder("/nonexistent/blastgrid"));
    // Two lines show that the second table is still tried after the first has failed.
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(config.GetMapCfgReader().datas.empty());
}

// The shipped tables: what the server and the client rely on.
class ShippedTables : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            config_.LoadFolder(std::string(BLASTGRID_SOURCE_DIR) + "/assets/ProjectRes/Config"));
    }
    ConfigReader config_;
};

TEST_F(ShippedTables, MapOneIsAClosedArenaWithOpenSpawnPoints) {
    const MapCfg* map = config_.GetMapCfgReader().GetItem(1);
    ASSERT_NE(map, nullptr);
    ASSERT_GE(map->Width, 48);
    ASSERT_GE(map->Height, 48);
    // walls holds the blocks of type 0 and is a subset of blocked, which holds the blocks of every
    // type.
    std::set<std::pair<int, int>> walls;
    std::set<std::pair<int, int>> blocked;
    for (const BlockItem& b : map->BlockItem) {
        ASSERT_TRUE(b.X >= 0 && b.X < map->Width && b.Y >= 0 && b.Y < map->Height);
        // insert reports false for a cell that is already taken.
        EXPECT_TRUE(blocked.insert({b.X, b.Y}).second) << "two blocks on " << b.X << "," << b.Y;
        if (b.Type == 0) {
            walls.insert({b.X, b.Y});
        }
    }
    for (int i = 0; i < map->Width; ++i) {
        // With a width of 48 this asks for walls in columns 0 to 47 of the first and last rows;
        // the next loop closes the two sides.
        EXPECT_TRUE(walls.contains({i, 0}) && walls.contains({i, map->Height - 1})) << i;
    }
    for (int j = 0; j < map->Height; ++j) {
        EXPECT_TRUE(walls.contains({0, j}) && walls.contains({map->Width - 1, j})) << j;
    }
    // As walls is a subset, a smaller size means at least one block of another type.
    EXPECT_LT(walls.size(), blocked.size()) << "no destructible blocks";
    ASSERT_GE(map->SpawnPoint.size(), 16u);
    for (const SpawnPoint& s : map->SpawnPoint) {
        // The spawn cell and its four direct neighbours must be free. A spawn at 1,1 would fail,
        // because 0,1 is part of the border wall.
        for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            EXPECT_FALSE(blocked.contains({s.X + dx, s.Y + dy}))
                << "spawn " << s.X << "," << s.Y << " is closed in";
        }
    }
}

TEST_F(ShippedTables, FiveRolesAndOnlyTheFirstWithoutSkill) {
    const RoleCfgReader& roles = config_.GetRoleCfgReader();
    // Five rows together with the lookups of ids 1 to 5 mean that there are no other ids.
    ASSERT_EQ(roles.datas.size(), 5u);
    for (int id = 1; id <= 5; ++id) {
        const RoleCfg* role = roles.GetItem(id);
        ASSERT_NE(role, nullptr) << id;
        EXPECT_FALSE(role->ResName.empty());
        EXPECT_GT(role->BaseSpeed, 0);
        EXPECT_LE(role->BaseSpeed, role->MaxSpeed);
        EXPECT_LE(role->BasePower, role->MaxPower);
        EXPECT_LE(role->BaseCount, role->MaxCount);
        // Reads both ways: role 1 must have no skill, and roles 2 to 5 must have one. The same
        // goes for the sound.
        EXPECT_EQ(role->Skill.empty(), id == 1) << id;
        EXPECT_EQ(role->SkillSound.empty(), id == 1) << id;
    }
}

}  // namespace
