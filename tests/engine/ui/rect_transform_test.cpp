#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace {

using namespace engine;

class RectTransformTest : public UiFixture {};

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
    rt.anchorMin = {0.5f, 0.0f};
    rt.anchorMax = {1.0f, 1.0f};
    rt.sizeDelta = {0, 0};
    EXPECT_EQ(rt.ScreenRect().min, Vector2(200, 100));
    EXPECT_EQ(rt.ScreenRect().size, Vector2(100, 100));

    // A root canvas covers the screen whatever its own fields say.
    canvas.GetComponent<RectTransform>()->sizeDelta = {5, 5};
    window.SetSize({1024, 768});
    EXPECT_EQ(canvas.GetComponent<RectTransform>()->ScreenRect().size, Vector2(1024, 768));
    GameObject& stretched = scene.CreateGameObject("Stretched", &canvas.GetTransform());
    auto& s = stretched.AddComponent<RectTransform>();
    s.Stretch();
    EXPECT_EQ(s.ScreenRect().size, Vector2(1024, 768));
}

TEST_F(RectTransformTest, SettingThePositionMovesThePivotThere) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    GameObject& panel = Widget("Panel", canvas, {0, 0}, {200, 100});
    auto& rt = *panel.GetComponent<RectTransform>();
    rt.pivot = {0.5f, 0.5f};
    rt.SetPosition({10, 300});
    EXPECT_EQ(rt.Position(), Vector2(10, 300));
    EXPECT_EQ(rt.ScreenRect().min, Vector2(-90, 250));
}

}  // namespace
