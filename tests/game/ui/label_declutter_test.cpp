/*
 * Feeds label rectangles to LabelDeclutter and checks the placements it fills in: an upward
 * offset, a behind flag and a draw order, in the order of the input. Place runs first;
 * VisibleShares then takes the same labels together with those placements and gives the visible
 * fraction of each. The first two tests use hand-made rectangles with exact answers. The fixture
 * instead projects pawn positions through a real camera and measures how many names stay legible.
 */
#include "game/ui/label_declutter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace {

using Label = LabelDeclutter::Label;
using Placement = LabelDeclutter::Placement;

// The rectangle is 60 wide and 20 high from its corner (x, y), so the expected offsets below come
// in steps of 20.
Label At(float x, float y, float depth, bool own = false) {
    return Label{{{x, y}, {60.0f, 20.0f}}, depth, own};
}

struct Case {
    const char* what;
    std::vector<Label> labels;
    std::vector<float> offsets;
    std::vector<bool> behind;
};

// Worked from the table: labels at y 0 and 15 share 5 of their 20 pixels, a quarter, so both stay.
// At y 0 and 5 they share 15, so the farther one rises by 20. In the last case offsets 0, 20, 40
// and 60 are all taken, so the label gives up and keeps offset 0.
TEST(LabelDeclutterTest, NearestFirstEachOverlappingLabelMovesUpOrGoesBehind) {
    const std::vector<Case> cases = {
        {"apart: nothing moves", {At(0, 0, 1), At(100, 0, 2)}, {0, 0}, {false, false}},
        {"a quarter of the height is tolerated",
         {At(0, 0, 1), At(30, 15, 2)},
         {0, 0},
         {false, false}},
        {"the farther one moves", {At(0, 0, 2), At(30, 5, 1)}, {20, 0}, {false, false}},
        {"the own label never moves, whatever its depth",
         {At(0, 0, 9, true), At(30, 5, 1)},
         {0, 20},
         {false, false}},
        {"up by its height until free",
         {At(0, 0, 1), At(0, 20, 2), At(0, 0, 3)},
         {0, 0, 40},
         {false, false, false}},
        {"after three moves it goes behind, in place",
         {At(0, 0, 1), At(0, 20, 2), At(0, 40, 3), At(0, 60, 4), At(0, 0, 5)},
         {0, 0, 0, 0, 0},
         {false, false, false, false, true}},
    };
    // One instance and one output vector serve the whole table, so Place has to replace the old
    // contents; if it appended, the size check would fail in the second case.
    LabelDeclutter declutter;
    std::vector<Placement> out;
    for (const Case& c : cases) {
        declutter.Place(c.labels, out);
        ASSERT_EQ(out.size(), c.labels.size()) << c.what;
        for (std::size_t i = 0; i < out.size(); ++i) {
            EXPECT_EQ(out[i].offset, c.offsets[i]) << c.what << ", label " << i;
            EXPECT_EQ(out[i].behind, c.behind[i]) << c.what << ", label " << i;
        }
    }
}

TEST(LabelDeclutterTest, TheOwnLabelIsDrawnOverAllAndBehindOnesUnderThePlacedOnes) {
    // The own label has the greatest depth here, so it can top the draw order only through its
    // flag, not by being nearest.
    const std::vector<Label> labels = {At(0, 0, 1),  At(0, 20, 2), At(0, 40, 3),
                                       At(0, 60, 4), At(0, 0, 5),  At(10, 5, 9, true)};
    LabelDeclutter declutter;
    std::vector<Placement> out;
    declutter.Place(labels, out);
    const int top =
        std::max_element(out.begin(), out.end(),
                         [](const auto& a, const auto& b) { return a.drawOrder < b.drawOrder; }) -
        out.begin();
    EXPECT_EQ(top, 5);
    // Index 4 is the label with no free place. The strict comparison also proves that it is
    // behind: were it not, it would be compared with itself and fail.
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!out[i].behind) {
            EXPECT_GT(out[i].drawOrder, out[4].drawOrder) << i;
        }
    }
    const std::vector<float> shares = LabelDeclutter::VisibleShares(labels, out);
    EXPECT_EQ(shares[5], 1.0f) << "nothing hides the own label";
}

// Labels of 20-pixel names over pawns seen through the game camera on a 1280 x 720 screen.
class LabelPlacementRun : public testing::Test {
protected:
    // A height of 15 over a setback of 9.5 gives an angle of about 57.7 degrees, close to the 58
    // degree pitch, so pawns around (48, 0, 48) sit near the middle of the view.
    LabelPlacementRun() {
        engine::GameObject& rig = scene.CreateGameObject("GameCamera");
        rig.GetTransform().SetPosition({48.0f, 15.0f, 48.0f - 9.5f});
        rig.GetTransform().SetEulerAngles({58.0f, 0.0f, 0.0f});
        camera = &rig.AddComponent<engine::Camera>();
        camera->fieldOfView = 50.0f;
    }

    // The share of names at least 75 % visible with pawns at the given cells.
    float Readable(const std::vector<engine::Vector3>& pawns) {
        std::vector<Label> labels;
        for (std::size_t i = 0; i < pawns.size(); ++i) {
            const std::string name = "Bot" + std::to_string(i + 1);
            // The width is estimated from the number of characters: "Bot1" gives 0.56 * 20 * 4 +
            // 12 = 56.8 pixels and "Bot10" gives 68.
            const engine::Vector2 size{0.56f * 20.0f * static_cast<float>(name.size()) + 12.0f,
                                       28.0f};
            const engine::Vector3 p = pawns[i];
            const engine::Vector3 s =
                camera->WorldToScreenPoint({p.x, p.y + 0.5f, p.z}, {1280.0f, 720.0f});
            // The projected point is the centre of the label while the rectangle starts at a
            // corner, hence the half sizes. The projected z serves as the depth, and the first
            // pawn is the own one.
            labels.push_back({{{s.x - size.x / 2, s.y - size.y / 2}, size}, s.z, i == 0});
        }
        std::vector<Placement> out;
        LabelDeclutter().Place(labels, out);
        const std::vector<float> shares = LabelDeclutter::VisibleShares(labels, out);
        // The list must hold at least one pawn, as an empty one would divide zero by zero.
        return static_cast<float>(std::count_if(shares.begin(), shares.end(),
                                                [](float s) { return s >= 0.75f; })) /
               static_cast<float>(shares.size());
    }

    engine::Application app;
    // Declared after app, which it is built from, and so destroyed before it.
    engine::Scene scene{app};
    engine::Camera* camera = nullptr;
};

TEST_F(LabelPlacementRun, TwelvePawnsACellApartAreAllReadable) {
    std::vector<engine::Vector3> row, grid;
    // The row runs from x 42.5 to 53.5. In the grid i % 4 picks the column and i / 4 the row, so i
    // = 5 stands at x 47.5, z 48.5.
    for (int i = 0; i < 12; ++i) {
        row.push_back({42.5f + i, 0.0f, 48.5f});
        grid.push_back({46.5f + i % 4, 0.0f, 47.5f + i / 4});
    }
    const float inRow = Readable(row);
    const float inGrid = Readable(grid);
    std::printf("names at least 75%% visible: 12 in a row %.0f %%, 12 in 4 x 3 %.0f %%\n",
                inRow * 100, inGrid * 100);
    EXPECT_EQ(inRow, 1.0f);
    EXPECT_EQ(inGrid, 1.0f);
}

TEST_F(LabelPlacementRun, ThirtyPawnsCrowdedInSixBySixCells) {
    std::vector<engine::Vector3> crowd;
    for (int i = 0; i < 30; ++i) {
        crowd.push_back({45.5f + i % 6, 0.0f, 45.5f + i / 6});
    }
    const float share = Readable(crowd);
    std::printf("names at least 75%% visible: 30 in 6 x 6 cells %.0f %%\n", share * 100);
    // With 30 names, 0.75 means that at least 23 must be readable.
    EXPECT_GE(share, 0.75f);
}

}  // namespace
