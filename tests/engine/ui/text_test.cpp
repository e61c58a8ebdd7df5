/*
 * Follows text from markup to drawn quads. A fake rasterizer stands in for real font rendering and
 * records the requests that reach it, so a test can tell a cached image from a newly rendered one.
 * The first tests use the cache, the request key and the markup parser directly; the later ones
 * place Text and RichText on a canvas, run a frame and read the recorded requests and the
 * renderer's last frame. Image sizes follow from the text length, which makes positions and byte
 * counts predictable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/rich_text.h"
#include "engine/ui/rich_text_parser.h"
#include "engine/ui/text.h"
#include "engine/ui/text_cache.h"
#include "ui_fixture.h"

namespace {

using namespace engine;

// Draws every request as an image as wide as its text in bytes, and counts the calls.
class CountingRasterizer final : public TextRasterizer {
public:
    std::shared_ptr<const Bitmap> Render(const TextRequest& request) override {
        requests.push_back(request);
        // Counts bytes, not characters, so tests that compute widths use ASCII text.
        std::size_t chars = 0;
        for (const auto& r : request.runs)
            chars += r.text.size();
        // Text without any bytes yields no image, which the cache test uses as its failing
        // request.
        if (chars == 0)
            return nullptr;
        auto b = std::make_shared<Bitmap>();
        b->width = static_cast<int>(chars) * 10;
        b->height = request.pixelSize;
        b->rgba.assign(static_cast<std::size_t>(b->width * b->height) * 4, 255);
        return b;
    }
    // Holds one entry per render in call order; a request answered from the cache adds nothing.
    std::vector<TextRequest> requests;
};

// A request with a single white run that is not bold. The font file is never opened here, it only
// takes part in the key.
TextRequest Plain(std::string text, int size = 20) {
    TextRequest r;
    r.font = {"/fonts/main.ttc", 2};
    r.pixelSize = size;
    r.runs = {{std::move(text), Color{1.0f}, false}};
    return r;
}

TEST(TextCacheTest, ReusesARenderedStringAndDropsTheLeastRecentlyUsed) {
    CountingRasterizer raster;
    TextCache cache(raster, 2);
    auto a = cache.Get(Plain("alpha"));
    // Compares pointers, so the same image has to come back and not an equal copy.
    EXPECT_EQ(cache.Get(Plain("alpha")), a);
    EXPECT_EQ(raster.requests.size(), 1u);

    // Same text and file but another face, so it needs an entry of its own.
    TextRequest otherFace = Plain("alpha");
    otherFace.font.faceIndex = 0;
    cache.Get(otherFace);
    cache.Get(Plain("alpha"));  // now the most recent
    cache.Get(Plain("beta"));   // drops otherFace, the least recent
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(cache.Get(Plain("alpha")), a);
    // The three renders so far are "alpha", otherFace and "beta". Fetching otherFace again makes a
    // fourth, which proves that it was dropped.
    EXPECT_EQ(raster.requests.size(), 3u);
    cache.Get(otherFace);
    EXPECT_EQ(raster.requests.size(), 4u);
}

TEST(TextCacheTest, KeepsWithinItsByteBudgetAndRemembersFailures) {
    CountingRasterizer raster;
    // The limit of 100 entries is out of reach here, so only the byte budget of 4000 can force
    // anything out.
    TextCache cache(raster, 100, 10 * 20 * 4 * 5);  // five characters of 20-pixel text
    cache.Get(Plain("abc"));
    cache.Get(Plain("de"));
    // "abc" takes 30 * 20 * 4 = 2400 bytes and "de" 1600. Together they meet the budget exactly,
    // and that still fits.
    EXPECT_EQ(cache.Bytes(), 4000u);
    // Needs 800 more bytes, so "abc" as the oldest entry goes, leaving 1600 + 800 = 2400 in two
    // entries.
    cache.Get(Plain("f"));
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_LE(cache.Bytes(), 4000u);

    EXPECT_EQ(cache.Get(Plain("")), nullptr);
    // The null result is remembered too. The fourth and last render is the first request for the
    // empty string.
    EXPECT_EQ(cache.Get(Plain("")), nullptr);
    EXPECT_EQ(raster.requests.size(), 4u);
}

TEST(TextRequestTest, KeysDifferForEveryPropertyThatChangesTheImage) {
    const TextRequest base = Plain("ab");
    // Copies of the base, each changed in one respect, so a property missing from the key makes
    // its own variant fail.
    std::vector<TextRequest> variants(7, base);
    variants[0].font.file = "/fonts/other.ttf";
    variants[1].font.faceIndex = 3;
    variants[2].pixelSize = 21;
    variants[3].wrapWidth = 100;
    variants[4].align = HorizontalAlign::Right;
    // The joined text is still "ab" in the same style; only the split into runs differs, so the
    // key has to mark where runs end.
    variants[5].runs = {{"a", Color{1.0f}, false}, {"b", Color{1.0f}, false}};
    variants[6].runs[0].bold = true;
    for (const auto& v : variants)
        EXPECT_NE(v.Key(), base.Key());
    // Two requests built separately share a key, so it depends on contents and not on identity.
    EXPECT_EQ(Plain("ab").Key(), base.Key());
}

struct RichCase {
    const char* markup;
    std::vector<TextRequest::Run> runs;
};

TEST(RichTextParserTest, SplitsColourAndBoldRuns) {
    const Color base{1, 1, 1, 1};
    const Color red{1, 0, 0, 1};
    const Color green{0, 1, 0, 1};
    // The last two hex digits are the alpha: 80 is 128 of 255.
    const Color halfBlue{0, 0, 1, 128.0f / 255.0f};
    // Colour and bold nest, and a tag left open lasts to the end. Unknown tags, a closing tag with
    // nothing open and colours given by name stay in the text as written, without splitting the
    // run. Tags around nothing give no run at all.
    const RichCase cases[] = {
        {"plain", {{"plain", base, false}}},
        {"a<color=#FF0000>red</color>b",
         {{"a", base, false}, {"red", red, false}, {"b", base, false}}},
        {"<b>bold <color=#00ff00>green</color></b>",
         {{"bold ", base, true}, {"green", green, true}}},
        {"<color=#0000FF80>x</color>", {{"x", halfBlue, false}}},
        {"<color=\"#FF0000\">q</color>", {{"q", red, false}}},
        {"<i>x</i> </b> <color=red>", {{"<i>x</i> </b> <color=red>", base, false}}},
        {"<color=#FF0000>open", {{"open", red, false}}},
        {"a < b > c", {{"a < b > c", base, false}}},
        {"<b></b>", {}},
        {"击杀<color=#00FF00>+1</color>", {{"击杀", base, false}, {"+1", green, false}}},
    };
    for (const RichCase& c : cases) {
        SCOPED_TRACE(c.markup);
        auto runs = ParseRichText(c.markup, base);
        // Must stop on a mismatch, since the loop indexes both lists.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text);
            EXPECT_EQ(runs[i].bold, c.runs[i].bold);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(runs[i].color[k], c.runs[i].color[k], 1e-6f);
        }
    }
}

class TextDrawTest : public UiFixture {
protected:
    // The base is built before raster and destroyed after it, so the base may store this pointer
    // but must not call through it in its constructor or destructor.
    TextDrawTest() : UiFixture(&raster) {}
    CountingRasterizer raster;
};

TEST_F(TextDrawTest, PlainTextIsTintedSoColourChangesReuseTheImage) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    GameObject& label = Widget("Label", canvas, {100, 100}, {200, 40});
    Text& text = label.AddComponent<Text>();
    text.text = "abc";
    text.font = {"/fonts/main.ttc", 2};
    text.fontSize = 20;
    text.alignment = TextAnchor::MiddleCenter;
    app.RunFrames(1);
    // Changes only the colour between two frames. The colour goes into the vertices and not into
    // the request, so the second frame finds the image in the cache.
    text.color = {1, 0, 0, 0.5f};
    app.RunFrames(1);
    EXPECT_EQ(raster.requests.size(), 1u);
    const RenderFrame& f = renderer.LastFrame();
    ASSERT_EQ(f.uiBatches.size(), 1u);
    ASSERT_TRUE(f.uiBatches[0].texture);
    EXPECT_EQ(f.uiVertices[0].color, Color(1, 0, 0, 0.5f));
    // 30 x 20 pixels, centred in the 200 x 40 rect at (100, 100).
    float minX = 1e9f, minY = 1e9f;
    for (const auto& v : f.uiVertices) {
        minX = std::min(minX, v.position.x);
        minY = std::min(minY, v.position.y);
    }
    // 100 + (200 - 30) / 2 = 185 and 100 + (40 - 20) / 2 = 110.
    EXPECT_EQ(minX, 185.0f);
    EXPECT_EQ(minY, 110.0f);
    // The width of the label's rect becomes the wrap width.
    EXPECT_EQ(raster.requests[0].wrapWidth, 200);
    EXPECT_EQ(raster.requests[0].align, HorizontalAlign::Center);
}

TEST_F(TextDrawTest, RichTextBakesItsColoursAndTruncatesLinesThatDoNotFit) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    // Only 10 units high for text of 20 pixels, so half of the image has to be cut off.
    GameObject& label = Widget("Label", canvas, {0, 0}, {100, 10});
    RichText& text = label.AddComponent<RichText>();
    text.text = "<color=#FF0000>ab</color>c";
    text.font = {"/fonts/main.ttc", 2};
    text.fontSize = 20;
    text.color = {0, 0, 1, 0.25f};
    app.RunFrames(1);
    ASSERT_EQ(raster.requests.size(), 1u);
    ASSERT_EQ(raster.requests[0].runs.size(), 2u);
    // Text outside the tags takes the component's colour with its alpha raised to 1. The alpha of
    // 0.25 goes into white vertices instead, so it fades the whole image once and leaves the baked
    // colours as they are.
    EXPECT_EQ(raster.requests[0].runs[1].color, Color(0, 0, 1, 1));
    const RenderFrame& f = renderer.LastFrame();
    ASSERT_EQ(f.uiVertices.size(), 6u);
    EXPECT_EQ(f.uiVertices[0].color, Color(1, 1, 1, 0.25f));
    float maxV = 0.0f, minY = 1e9f;
    for (const auto& v : f.uiVertices) {
        maxV = std::max(maxV, v.uv.y);
        minY = std::min(minY, v.position.y);
    }
    EXPECT_FLOAT_EQ(maxV, 0.5f);  // the upper half of the 20-pixel image
    EXPECT_EQ(minY, 0.0f);
}

// Name labels follow pawns off the screen: those wholly outside it draw nothing, any that
// reaches in stays, judged by what the text draws rather than by its rect.
TEST_F(TextDrawTest, LabelsWhollyOffScreenDrawNothingAndThoseReachingInStay) {
    const struct {
        const char* name;
        Vector2 position;
        Vector2 size;
        int chars;  // the image is 10 pixels per char: the label is known by its width
        bool drawn;
    } cases[] = {
        {"on screen", {100, 100}, {120, 24}, 1, true},
        {"left of the screen", {-200, 100}, {120, 24}, 2, false},
        {"right of it", {900, 100}, {120, 24}, 3, false},
        {"above it", {100, 700}, {120, 24}, 4, false},
        {"below it", {100, -100}, {120, 24}, 5, false},
        {"half past the right edge", {740, 300}, {120, 24}, 6, true},
        {"half under the bottom edge", {300, -12}, {120, 24}, 7, true},
        {"rect past the edge, text overflowing into the screen", {805, 300}, {4, 24}, 30, true},
    };
    GameObject& canvas = RootCanvas("Canvas", 0);
    for (const auto& c : cases) {
        GameObject& label = Widget(c.name, canvas, c.position, c.size);
        Text& text = label.AddComponent<Text>();
        text.text = std::string(static_cast<std::size_t>(c.chars), 'x');
        text.font = {"/fonts/main.ttc", 2};
        text.fontSize = 20;
        text.alignment = TextAnchor::MiddleCenter;
        // Lets the text run wider than its rect, which the last case needs.
        text.horizontalOverflow = HorizontalOverflow::Overflow;
    }
    app.RunFrames(1);
    std::vector<int> drawn;
    for (const auto& batch : renderer.LastFrame().uiBatches) {
        ASSERT_TRUE(batch.texture);
        // Recovers the number of characters from the image width. This identifies a label only
        // while the cases use different lengths.
        drawn.push_back(batch.texture->width / 10);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), c.chars), c.drawn ? 1 : 0);
    }
}

}  // namespace
