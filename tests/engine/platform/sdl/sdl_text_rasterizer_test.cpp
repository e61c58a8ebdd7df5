/*
 * Renders short texts with a real CJK font and examines the resulting pixels and image sizes,
 * since exact glyph shapes are not compared. Request builds a plain one-run request that tests
 * then adjust, and Inked counts solid pixels. Line counts are inferred by comparing image heights
 * with that of a single line. All tests are skipped when the font file is absent.
 */
#include "engine/platform/sdl/sdl_text_rasterizer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace engine;

// fonts-noto-cjk's collection; face 2 is Noto Sans CJK SC (what fontconfig reports).
const Font kCjk{"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2};

class SdlTextRasterizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kCjk.file))
            GTEST_SKIP() << "fonts-noto-cjk is not installed";
        ASSERT_TRUE(raster.Ok());
    }
    // A wrap of 0 sets no width limit, so only line breaks in the text split it.
    TextRequest Request(std::string text, int wrap = 0) {
        TextRequest r;
        r.font = kCjk;
        r.pixelSize = 24;
        r.runs = {{std::move(text), Color{1.0f}, false}};
        r.wrapWidth = wrap;
        return r;
    }
    static int Inked(const Bitmap& b) {
        int n = 0;
        // Starts at the first alpha byte and steps one RGBA pixel at a time. Faint antialiased
        // edges, at 128 or less, are not counted.
        for (std::size_t i = 3; i < b.rgba.size(); i += 4)
            n += b.rgba[i] > 128 ? 1 : 0;
        return n;
    }
    SdlTextRasterizer raster;
};

TEST_F(SdlTextRasterizerTest, DrawsChineseKoreanAndLatinGlyphs) {
    for (const char* text : {"击杀+1", "블래스트", "Blastgrid"}) {
        SCOPED_TRACE(text);
        auto image = raster.Render(Request(text));
        ASSERT_NE(image, nullptr);
        EXPECT_GT(image->width, 24);
        EXPECT_GT(Inked(*image), 50) << "the face has no glyphs for it";
    }
}

TEST_F(SdlTextRasterizerTest, WrapsAtSpacesOrBetweenCharactersAndKeepsLineBreaks) {
    const auto oneLine = raster.Render(Request("alpha beta gamma"));
    const auto wrapped = raster.Render(Request("alpha beta gamma", 90));
    const auto chinese = raster.Render(Request("爆破方格引擎展示", 60));
    const auto breaks = raster.Render(Request("a\nb\nc"));
    ASSERT_TRUE(oneLine && wrapped && chinese && breaks);
    // At 90 pixels no two of the words share a line, so three words make exactly three lines. The
    // Chinese text has no spaces and must break between characters: if its eight characters are
    // each about 24 wide, two fit in 60, giving four lines, which meets the minimum of three.
    EXPECT_LE(wrapped->width, 90);
    EXPECT_EQ(wrapped->height, oneLine->height * 3);
    EXPECT_LE(chinese->width, 60);
    EXPECT_GE(chinese->height, oneLine->height * 3);
    EXPECT_EQ(breaks->height, oneLine->height * 3);
}

TEST_F(SdlTextRasterizerTest, ColoursRunsAndAlignsLines) {
    TextRequest r = Request("");
    r.runs = {{"ab", Color{1, 0, 0, 1}, false}, {"cd", Color{0, 0, 1, 1}, true}};
    auto image = raster.Render(r);
    ASSERT_NE(image, nullptr);
    bool red = false, blue = false;
    for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
        // Only nearly opaque pixels are judged, so blended glyph edges cannot count as either
        // colour.
        if (image->rgba[i + 3] > 200) {
            red = red || (image->rgba[i] > 200 && image->rgba[i + 2] < 50);
            blue = blue || (image->rgba[i + 2] > 200 && image->rgba[i] < 50);
        }
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);

    // The short line of a right-aligned pair ends at the image's right edge.
    TextRequest two = Request("wide line\nx");
    two.align = HorizontalAlign::Right;
    auto aligned = raster.Render(two);
    ASSERT_NE(aligned, nullptr);
    // These starting values mean that no ink was found. An empty lower half would leave rightmost
    // at -1 and fail the last check, although leftmost alone would pass.
    int rightmost = -1, leftmost = aligned->width;
    // Both lines have equal height, so the lower half of the rows holds just the short second
    // line.
    for (int y = aligned->height / 2; y < aligned->height; ++y) {
        for (int x = 0; x < aligned->width; ++x) {
            if (aligned->rgba[(static_cast<std::size_t>(y) * aligned->width + x) * 4 + 3] > 128) {
                rightmost = std::max(rightmost, x);
                leftmost = std::min(leftmost, x);
            }
        }
    }
    EXPECT_GT(leftmost, aligned->width / 2);
    // A few pixels are allowed for the blank margin beside the glyph.
    EXPECT_GT(rightmost, aligned->width - 6);
}

TEST_F(SdlTextRasterizerTest, AFaceThatCannotBeOpenedDrawsNothing) {
    TextRequest r = Request("x");
    r.font = {"/no/such/font.ttf", 0};
    EXPECT_EQ(raster.Render(r), nullptr);
    // The repeat checks that a face which failed to open once gives the same null result again.
    EXPECT_EQ(raster.Render(r), nullptr);
    EXPECT_EQ(raster.Render(Request("")), nullptr);
}

}  // namespace
