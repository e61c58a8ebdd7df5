/*
 * Checks how a RectTransform turns its anchors, pivot, position and size into a rectangle on the
 * screen. The tests set fields, resize the window or rearrange the hierarchy and then call
 * ScreenRect, mostly without running a frame in between, so the answer has to be current at the
 * time of the call. Widgets hang below an 800 x 600 canvas whose origin is the lower-left corner.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ui_fixture.h"

namespace {

using namespace engine;

class RectTransformTest : public UiFixture {};

// Inputs and the expected rectangle. The size is the anchor span times the parent size, plus
// sizeDelta. The pivot's place within the anchor span, moved by anchoredPosition, is where the
// pivot of the rectangle lands. For "stretched with margins" the width is 800 - 20 = 780 and the
// pivot sits at x = 400, so the left edge is 400 - 390 = 10.
struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vector2 min, size;
};

TEST_F(RectTransformTest, AnchorsAndPivotPlaceTheRectInsideTheCanvas) {
    const LayoutCase cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {350, 275},
         {100, 50}},
        {"centred, moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {20, -30},
         {100, 50},
         {370, 245},
         {100, 50}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {200, 50}, {10, 540}, {200, 50}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {100, 20}, {695, 5}, {100, 20}},
        {"pivot away from anchor",
         {0, 0},
         {0, 0},
         {1, 1},
         {300, 200},
         {100, 100},
         {200, 100},
         {100, 100}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -40},
         {10, 20},
         {780, 560}},
        {"stretched across the top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 40},
         {0, 560},
         {800, 40}},
        {"stretched, off-centre pivot", {0, 0}, {1, 1}, {0, 0}, {5, 5}, {0, 0}, {5, 5}, {800, 600}},
    };
    GameObject& canvas = RootCanvas("Canvas", 0);
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one canvas as siblings; a rect depends on its parent and not on its
        // siblings.
        GameObject& o = scene.CreateGameObject(c.name, &canvas.GetTransform());
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.anchoredPosition;
        rt.sizeDelta = c.sizeDelta;
        const Rect r = rt.ScreenRect();
        EXPECT_FLOAT_EQ(r.min.x, c.min.x);
        EXPECT_FLOAT_EQ(r.min.y, c.min.y);
        EXPECT_FLOAT_EQ(r.size.x, c.size.x);
        EXPECT_FLOAT_EQ(r.size.y, c.size.y);
    }
}

TEST_F(RectTransformTest, NestedRectsFollowTheirParentAndTheScreenSize) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    GameObject& panel = Widget("Panel", canvas, {100, 100}, {200, 100});
    GameObject& child = scene.CreateGameObject("Child", &panel.GetTransform());
    auto& rt = child.AddComponent<RectTransform>();
    // Covers the right half of the panel at full height: x from 100 + 0.5 * 200 = 200 to 300, y
    // from 100 to 200. With a zero sizeDelta the pivot cancels out.
    rt.anchorMin = {0.5f, 0.0f};
    rt.anchorMax = {1.0f, 1.0f};
    rt.sizeDelta = {0, 0};
    EXPECT_EQ(rt.ScreenRect().min, Vector2(200, 100));
    EXPECT_EQ(rt.ScreenRect().size, Vector2(100, 100));

    // A root canvas covers the screen whatever its own fields say.
    canvas.GetComponent<RectTransform>()->sizeDelta = {5, 5};
    // No frame runs after this, so the canvas must take the new size from the window when asked.
    window.SetSize({1024, 768});
    EXPECT_EQ(canvas.GetComponent<RectTransform>()->ScreenRect().size, Vector2(1024, 768));
    GameObject& stretched = scene.CreateGameObject("Stretched", &canvas.GetTransform());
    auto& s = stretched.AddComponent<RectTransform>();
    s.Stretch();
    EXPECT_EQ(s.ScreenRect().size, Vector2(1024, 768));
}

// Which parent rectangle and canvas a rect follows is kept between calls: each change of the
// hierarchy below must be seen at the next call.
TEST_F(RectTransformTest, RectsFollowTheHierarchyAfterItChanges) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    GameObject& a = Widget("A", canvas, {100, 100}, {200, 100});
    GameObject& b = Widget("B", canvas, {400, 300}, {100, 100});
    // Anchored to its parent's lower-left corner, so its expected position is the parent's corner
    // plus (10, 10): (110, 110) under A, (410, 310) under B, and (10, 10) under anything that
    // covers the screen.
    GameObject& label = Widget("Label", a, {10, 10}, {50, 20});
    const RectTransform& rt = *label.GetComponent<RectTransform>();
    // The steps build on one another and must stay in this order. A parent that has a root canvas
    // covers the screen and its own offset stops counting; without that canvas its fields count
    // again, measured from the screen if it has no parent.
    const struct {
        const char* name;
        std::function<void()> change;
        Vector2 min;
    } steps[] = {
        {"under A", [] {}, {110, 110}},
        {"re-parented under B",
         [&] { label.GetTransform().SetParent(&b.GetTransform()); },
         {410, 310}},
        {"B gains a nested canvas", [&] { b.AddComponent<Canvas>(); }, {410, 310}},
        {"B leaves the canvas: its own canvas is a root",
         [&] { b.GetTransform().SetParent(nullptr); },
         {10, 10}},
        {"B's canvas removed",
         [&] {
             // The frame after Destroy lets the removal take effect before the rect is read.
             scene.Destroy(*b.GetComponent<Canvas>());
             app.RunFrames(1);
         },
         {410, 310}},
        {"B's rect removed: the label follows the screen",
         [&] {
             scene.Destroy(*b.GetComponent<RectTransform>());
             app.RunFrames(1);
         },
         {10, 10}},
        {"back under A", [&] { label.GetTransform().SetParent(&a.GetTransform()); }, {110, 110}},
        {"A leaves the canvas", [&] { a.GetTransform().SetParent(nullptr); }, {110, 110}},
        {"A gains a canvas: a root", [&] { a.AddComponent<Canvas>(); }, {10, 10}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        EXPECT_EQ(rt.ScreenRect().min, step.min);
        // The label's anchors coincide, so the size of the parent never changes its own size.
        EXPECT_EQ(rt.ScreenRect().size, Vector2(50, 20));
    }
}

TEST_F(RectTransformTest, SettingThePositionMovesThePivotThere) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    GameObject& panel = Widget("Panel", canvas, {0, 0}, {200, 100});
    auto& rt = *panel.GetComponent<RectTransform>();
    rt.pivot = {0.5f, 0.5f};
    // Position refers to the pivot and not to the corner. With the pivot in the middle of a 200 x
    // 100 rect, the corner lies at (10 - 100, 300 - 50) = (-90, 250), partly off the screen.
    rt.SetPosition({10, 300});
    EXPECT_EQ(rt.Position(), Vector2(10, 300));
    EXPECT_EQ(rt.ScreenRect().min, Vector2(-90, 250));
}

}  // namespace
