/*
 * Fills square pages until the packer refuses and checks that the results stay inside the page,
 * keep apart and use more than half of it. The returned spot is the corner of the rectangle
 * itself, so the tests add a one-pixel border on each side before comparing.
 */
#include "engine/render/gl/shelf_packer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace engine;

struct Box {
    int x0, y0, x1, y1;  // with the border, half-open
};

// Because the boxes are half-open, two that merely share an edge do not overlap: one ending at x
// 62 may sit beside one starting at 62.
bool Overlap(const Box& a, const Box& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

TEST(ShelfPackerTest, PlacesBorderedRectanglesInsideThePageWithoutOverlapUntilFull) {
    // Each case places its two sizes in turn.
    const struct {
        const char* name;
        int w, h, w2, h2;
    } cases[] = {
        {"labels", 60, 20, 37, 20}, {"tall", 12, 90, 20, 90},       {"squares", 40, 40, 40, 40},
        {"pixels", 1, 1, 1, 1},     {"two heights", 33, 7, 20, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShelfPacker packer(256);
        std::vector<Box> placed;
        for (int i = 0;; ++i) {
            const int w = i % 2 ? c.w2 : c.w, h = i % 2 ? c.h2 : c.h;
            const auto spot = packer.Place(w, h);
            if (!spot)
                break;
            // A 60 x 20 label placed at 1, 1 occupies 0, 0 to 62, 22 with its border.
            const Box box{spot->x - 1, spot->y - 1, spot->x + w + 1, spot->y + h + 1};
            EXPECT_GE(box.x0, 0);
            EXPECT_GE(box.y0, 0);
            EXPECT_LE(box.x1, 256);
            EXPECT_LE(box.y1, 256);
            for (const Box& other : placed)
                ASSERT_FALSE(Overlap(box, other)) << "rectangle " << i;
            placed.push_back(box);
            // Ends the loop if the packer keeps accepting; even a 1 x 1 piece takes 3 x 3 pixels
            // with its border, so a page must fill long before this count.
            ASSERT_LT(i, 256 * 256) << "never reports the page full";
        }
        // A full page of small pieces holds most of its area.
        long long area = 0;
        for (const Box& b : placed)
            area += static_cast<long long>(b.x1 - b.x0) * (b.y1 - b.y0);
        EXPECT_GT(area, 256 * 256 / 2);
        packer.Clear();
        EXPECT_TRUE(packer.Place(c.w, c.h)) << "a cleared page takes them again";
    }
}

TEST(ShelfPackerTest, RejectsWhatCannotFitWithItsBorder) {
    ShelfPacker packer(64);
    // The border adds two: 63 + 2 exceeds 64, while 62 + 2 below fills the page exactly.
    EXPECT_FALSE(packer.Place(63, 10));
    EXPECT_FALSE(packer.Place(10, 63));
    EXPECT_FALSE(packer.Place(0, 10));
    EXPECT_FALSE(packer.Place(10, -1));
    const auto whole = packer.Place(62, 62);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->x, 1);
    EXPECT_EQ(whole->y, 1);
    EXPECT_FALSE(packer.Place(1, 1));
}

}  // namespace
