#include "engine/ui/ui_mesh_builder.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// Labels of pawns out of view are left out; anything that reaches into the screen stays,
// and a quad left out does not break the batch of the ones around it.
TEST(UiMeshBuilderTest, QuadsWhollyOffScreenAreLeftOut) {
    RenderFrame frame;
    frame.screenSize = {1280, 720};
    UiMeshBuilder out(frame);
    const Color white{1, 1, 1, 1};
    const struct {
        Vector2 min, max;
        bool kept;
    } cases[] = {
        {{10, 10}, {130, 34}, true},       // on screen
        {{-100, 10}, {-2, 34}, false},     // left of it
        {{1290, 10}, {1400, 34}, false},   // right
        {{10, -40}, {130, -1}, false},     // below
        {{10, 730}, {130, 760}, false},    // above
        {{-60, 700}, {60, 740}, true},     // across the top-left corner
        {{1270, 300}, {1390, 324}, true},  // half past the right edge
    };
    int kept = 0;
    for (const auto& c : cases) {
        out.AddQuad(c.min, c.max, white);
        kept += c.kept ? 1 : 0;
        EXPECT_EQ(frame.uiVertices.size(), static_cast<std::size_t>(6 * kept))
            << c.min.x << "," << c.min.y;
    }
    ASSERT_EQ(frame.uiBatches.size(), 1u);
    EXPECT_EQ(frame.uiBatches[0].vertexCount, 6 * kept);
}

}  // namespace
