/*
 * Checks that a dragged panel follows the pointer yet stays on the screen. The clamp is tested
 * first as plain arithmetic on one axis. Then hand-made pointer events take a panel through begin,
 * drag and end: the begin turns the grabbed point into the pivot, a drag puts that pivot at the
 * clamped pointer, and the end hands the pointer position to the callbacks. The last test leaves
 * out the canvas, and there the begin changes nothing.
 */
#include "game/ui/ui_drag_panel.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/ui/canvas.h"
#include "tests/game/services/game_host.h"

namespace {

TEST(UIDragPanelTest, ClampsThePivotSoThePanelStaysOnScreen) {
    struct Case {
        float pointer;
        float size;
        float pivot;
        float screen;
        float expected;
    };
    // The pivot may range from size * pivot to screen - size * (1 - pivot). For a size of 200, a
    // pivot of 0.25 and a screen of 1080 that is 50 to 930, so a pointer at 30 gives 50. With a
    // pivot of 0 the upper limit is 1080 - 200 = 880.
    const Case cases[] = {
        {10.0f, 200.0f, 0.5f, 1080.0f, 100.0f},  {1075.0f, 200.0f, 0.5f, 1080.0f, 980.0f},
        {540.0f, 200.0f, 0.5f, 1080.0f, 540.0f}, {100.0f, 200.0f, 0.5f, 1080.0f, 100.0f},
        {980.0f, 200.0f, 0.5f, 1080.0f, 980.0f}, {5.0f, 100.0f, 0.5f, 720.0f, 50.0f},
        {719.0f, 100.0f, 0.5f, 720.0f, 670.0f},  {10.0f, 200.0f, 0.0f, 1080.0f, 10.0f},
        {-20.0f, 200.0f, 0.0f, 1080.0f, 0.0f},   {1000.0f, 200.0f, 0.0f, 1080.0f, 880.0f},
        {30.0f, 200.0f, 0.25f, 1080.0f, 50.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(UIDragPanel::ClampAxis(c.pointer, c.size, c.pivot, c.screen), c.expected)
            << c.pointer << " " << c.size << " " << c.pivot;
    }
}

class UIDragPanelSceneTest : public ::testing::Test {
protected:
    UIDragPanelSceneTest() {
        host_.Window().SetSize({1080.0f, 720.0f});
        engine::GameObject& canvas = host_.Scene().CreateGameObject("Canvas");
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        engine::GameObject& panel = host_.Scene().CreateGameObject("Panel", &canvas.GetTransform());
        // The panel stays inactive while it is put together, so the drag component first becomes
        // active when the rectangle already has its size; panelSize is checked against that size
        // below.
        panel.SetActive(false);
        engine::RectTransform& rect = panel.AddComponent<engine::RectTransform>();
        rect.sizeDelta = {200.0f, 100.0f};
        drag_ = &panel.AddComponent<UIDragPanel>();
        panel.SetActive(true);
    }

    engine::PointerEventData At(float x, float y) {
        engine::PointerEventData e;
        e.position = {x, y};
        return e;
    }

    GameHost host_;
    UIDragPanel* drag_ = nullptr;
};

TEST_F(UIDragPanelSceneTest, GrabbedAtItsCentreItIsHeldInsideTheScreen) {
    EXPECT_EQ(drag_->panelSize, engine::Vector2(200.0f, 100.0f));
    // This is the centre of the panel and of the 1080 x 720 screen, so the pivot stays at one half
    // and the limits are 100 to 980 across and 50 to 670 down the other axis.
    drag_->OnBeginDrag(At(540.0f, 360.0f));
    drag_->OnDrag(At(10.0f, 360.0f));
    EXPECT_FLOAT_EQ(drag_->rectTran->Position().x, 100.0f);
    drag_->OnDrag(At(1075.0f, 715.0f));
    EXPECT_FLOAT_EQ(drag_->rectTran->Position().x, 980.0f);
    EXPECT_FLOAT_EQ(drag_->rectTran->Position().y, 670.0f);
}

TEST_F(UIDragPanelSceneTest, TheGrabbedPointBecomesThePivotAndTheReleaseIsReported) {
    std::optional<engine::Vector2> released;
    drag_->AddDragEndCallback([&](const engine::Vector2& at) { released = at; });
    // An empty callback must be dropped: calling an empty std::function at the release would
    // throw.
    drag_->AddDragEndCallback({});
    // The panel spans x 440..640 and y 310..410; grab it 50 px from its left edge.
    drag_->OnBeginDrag(At(490.0f, 310.0f));
    // (490 - 440) / 200 = 0.25 across, and the pointer at y 310 lies on the panel's lower bound,
    // hence 0.
    EXPECT_FLOAT_EQ(drag_->rectTran->pivot.x, 0.25f);
    EXPECT_FLOAT_EQ(drag_->rectTran->pivot.y, 0.0f);
    // Changing the pivot alone would shift the panel, so its position has to be corrected to keep
    // the left edge at 440.
    EXPECT_FLOAT_EQ(drag_->rectTran->ScreenRect().min.x, 440.0f);
    drag_->OnEndDrag(At(500.0f, 300.0f));
    ASSERT_TRUE(released.has_value());
    // The callback gets the position of the release itself, although no drag event went there.
    EXPECT_EQ(*released, engine::Vector2(500.0f, 300.0f));
}

TEST(UIDragPanelOffCanvasTest, ABeginWithoutACanvasIsIgnoredButTheDragStillMoves) {
    GameHost host;
    host.Window().SetSize({1080.0f, 720.0f});
    // The parent has no canvas, so the search for one from the panel finds nothing.
    engine::GameObject& plain = host.Scene().CreateGameObject("Plain");
    engine::GameObject& panel = host.Scene().CreateGameObject("Panel", &plain.GetTransform());
    panel.SetActive(false);
    panel.AddComponent<engine::RectTransform>().sizeDelta = {200.0f, 100.0f};
    UIDragPanel& drag = panel.AddComponent<UIDragPanel>();
    panel.SetActive(true);
    bool released = false;
    drag.AddDragEndCallback([&](const engine::Vector2&) { released = true; });

    drag.OnBeginDrag({0, {700.0f, 400.0f}});
    EXPECT_EQ(drag.rectTran->pivot, engine::Vector2(0.5f, 0.5f));
    drag.OnDrag({0, {1075.0f, 400.0f}});
    // The pivot is still the centre, so the clamp gives 1080 - 100 = 980, just as it does under a
    // canvas.
    EXPECT_FLOAT_EQ(drag.rectTran->Position().x, 980.0f);
    drag.OnEndDrag({0, {1075.0f, 400.0f}});
    EXPECT_TRUE(released);
}

}  // namespace
