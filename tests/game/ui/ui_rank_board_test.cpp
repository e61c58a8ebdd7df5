/*
 * Checks how a ranking message is laid out in the rows of the board. Rows carry their rank in
 * their object name, and the board files them under that number in itemList. UpdateData blanks the
 * rows, then puts the entry of index n in slot n + 1 and stops at the first entry that has no row.
 * The fixture builds rows and messages, and the tests compare the three texts of a slot as one
 * Row.
 */
#include "game/ui/ui_rank_board.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ptm/game.pb.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/log_capture.h"

namespace {

struct Row {
    std::string num, name, score;
    bool operator==(const Row&) const = default;
};

// googletest finds this by argument lookup and uses it to print rows when a comparison fails.
void PrintTo(const Row& r, std::ostream* os) {
    *os << "{" << r.num << ", " << r.name << ", " << r.score << "}";
}

// A board of the seven rows the HUD lays out, a row in slot 0 where a wrapped index would land,
// and one odd row that must never register.
class RankBoardTest : public UiFixture {
protected:
    RankBoardTest() {
        engine::GameObject& canvas = RootCanvas("UIGame", 0);
        engine::GameObject& boardObject = Widget("RankBoard", canvas, {0, 0}, {300, 300});
        for (int rank = 0; rank <= 7; ++rank) {
            AddRow("RankItem-" + std::to_string(rank), boardObject);
        }
        AddRow("RankItem", boardObject);
        // Added after the rows, so that they are already in place when the board starts.
        board = &boardObject.AddComponent<UIRankBoard>();
    }

    void AddRow(const std::string& name, engine::GameObject& parent) {
        engine::GameObject& row = Widget(name, parent, {0, 0}, {300, 30});
        // The texts start as "x", so a dash read later must have been written by the code under
        // test.
        for (const char* child : {"Num", "Name", "Score"}) {
            Widget(child, row, {0, 0}, {100, 30}).AddComponent<engine::Text>().text = "x";
        }
        row.AddComponent<UIRankItem>();
    }

    // Builds a message whose names and scores follow from the index: index 2 gives "p2" and 20. A
    // wrong row is then easy to tell from its texts.
    static ptm::RankBoardResp Resp(std::vector<std::uint32_t> indices) {
        ptm::RankBoardResp resp;
        for (std::uint32_t index : indices) {
            ptm::BoardItem* item = resp.add_items();
            item->set_index(index);
            item->set_playername("p" + std::to_string(index));
            item->set_score(index * 10);
        }
        return resp;
    }

    // The slot must hold a live row, as the pointer is not checked here.
    Row At(int slot) const {
        const UIRankItem* item = board->itemList[static_cast<std::size_t>(slot)].Get();
        return {item->numLab->text, item->nameLab->text, item->scoreLab->text};
    }

    UIRankBoard* board = nullptr;
    const Row empty{"-", "-", "-"};
};

TEST(RankItemNameTest, TheRankIsTheNumberAfterTheFirstHyphenUpToSeven) {
    // The number has to fill the whole part between the first hyphen and the next one or the end.
    // "Rank-2-x" gives 2, while "RankItem-1a" gives nothing and "RankItem--1" has an empty part
    // there. The eleven-digit number does not fit an int and must be refused, not cut down to some
    // valid rank.
    const std::vector<std::pair<std::string, std::optional<int>>> cases = {
        {"RankItem-3", 3},
        {"RankItem-0", 0},
        {"RankItem-7", 7},
        {"Rank-2-x", 2},
        {"RankItem-8", {}},
        {"RankItem", {}},
        {"RankItem-", {}},
        {"RankItem-a", {}},
        {"RankItem-1a", {}},
        {"RankItem--1", {}},
        {"RankItem-99999999999", {}},
    };
    for (const auto& [name, rank] : cases) {
        EXPECT_EQ(UIRankItem::RankOf(name), rank) << name;
    }
}

TEST_F(RankBoardTest, RowsRegisterByTheirNamesAndStartBlank) {
    for (int slot = 0; slot <= 7; ++slot) {
        ASSERT_NE(board->itemList[slot].Get(), nullptr) << slot;
        EXPECT_EQ(At(slot), empty) << slot;
    }
}

TEST_F(RankBoardTest, EntriesLandInTheRowOfTheirIndexPlusOneAndEveryUpdateBlanksFirst) {
    board->UpdateData(Resp({0, 1, 2}));
    EXPECT_EQ(At(1), (Row{"1", "p0", "0"}));
    EXPECT_EQ(At(3), (Row{"3", "p2", "20"}));
    EXPECT_EQ(At(4), empty);

    board->UpdateData(Resp({4}));
    EXPECT_EQ(At(1), empty) << "a player who dropped out of the list goes";
    EXPECT_EQ(At(5), (Row{"5", "p4", "40"})) << "the rank text comes from the row's name";

    board->UpdateData(Resp({}));
    for (int slot = 1; slot <= 7; ++slot) {
        EXPECT_EQ(At(slot), empty) << slot;
    }
}

TEST_F(RankBoardTest, AnIndexWithoutARowEndsTheUpdateThereWithoutWrappingRound) {
    // Leaves slot 7 without a row, so that index 6 fails although its slot number is in range.
    board->itemList[7] = nullptr;
    // Index 7 asks for slot 8, past the end. The largest 32-bit value plus one would be 0 in
    // unsigned arithmetic, which is why slot 0 holds a row to be checked.
    for (const std::uint32_t bad : {7u, 6u, 4294967295u}) {
        LogCapture log;
        board->UpdateData(Resp({1, bad, 2}));
        EXPECT_EQ(At(2), (Row{"2", "p1", "10"})) << bad;
        EXPECT_EQ(At(0), empty) << bad << ": the largest index must not wrap round to slot 0";
        EXPECT_EQ(At(3), empty) << bad << ": entries after the bad one are not shown";
        EXPECT_TRUE(log.Contains("error rank item not found " + std::to_string(bad))) << bad;
    }
}

}  // namespace
