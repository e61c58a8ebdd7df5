/*
 * Sends scripted taps and raw pointer events through the input and UI systems and checks which
 * button receives them. Buttons made by the fixture append their name to a shared list when
 * clicked, so the list shows both who was clicked and in what order. The early tests settle which
 * widget is hit among overlapping canvases, siblings, panels and groups; the later ones follow a
 * press from pointer down to release.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui_fixture.h"

namespace {

using namespace engine;

class PointerRoutingTest : public UiFixture {
protected:
    // The Image gives the button an area that the pointer can hit. The listener keeps its own copy
    // of the name, because the parameter is only a reference and the click comes after this call
    // has returned.
    Button& MakeButton(const std::string& name, GameObject& parent, Vector2 pos, Vector2 size) {
        GameObject& o = Widget(name, parent, pos, size);
        o.AddComponent<Image>();
        Button& b = o.AddComponent<Button>();
        b.AddListener([this, name] { clicks.push_back(name); });
        return b;
    }
    // Runs three frames so that both the press and the release have been handled before the caller
    // looks at clicks.
    void TapAt(Vector2 p) {
        script.Tap(0, p);
        app.RunFrames(3);
    }
    std::vector<std::string> clicks;
};

TEST_F(PointerRoutingTest, HigherSortingOrderWinsAndFollowsChangesOfOrder) {
    GameObject& low = RootCanvas("Low", 5);
    GameObject& high = RootCanvas("High", 10);
    // Both buttons cover the same rectangle, so only the order of their canvases can decide the
    // tap.
    MakeButton("high", high, {100, 100}, {100, 100});
    MakeButton("low", low, {100, 100}, {100, 100});
    TapAt({150, 150});
    EXPECT_EQ(clicks, (std::vector<std::string>{"high"}));

    // Forms change depth while open: the order is read at each press.
    low.GetComponent<Canvas>()->sortingOrder = 20;
    TapAt({150, 150});
    EXPECT_EQ(clicks, (std::vector<std::string>{"high", "low"}));
}

TEST_F(PointerRoutingTest, OnlyCanvasesWithARaycasterTakeThePointer) {
    GameObject& low = RootCanvas("Low", 0);
    // The false leaves out the CanvasRaycaster, so this canvas is passed over although its order
    // of 100 is the higher one.
    GameObject& top = RootCanvas("Top without raycaster", 100, false);
    MakeButton("low", low, {0, 0}, {200, 200});
    MakeButton("unreachable", top, {0, 0}, {200, 200});
    TapAt({50, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"low"}));
}

TEST_F(PointerRoutingTest, WithinACanvasTheLaterSiblingIsOnTopAndLabelsPassToTheirButton) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    MakeButton("under", canvas, {0, 0}, {200, 200});
    Button& over = MakeButton("over", canvas, {50, 50}, {100, 100});
    // Covers its button completely, so the tap at (75, 75) lands on the label first and has to
    // reach the button through the parent. The tap at (10, 10) lies outside both and hits only
    // "under".
    GameObject& label = Widget("Label", over.GetGameObject(), {0, 0}, {100, 100});
    label.AddComponent<Text>().text = "OK";
    TapAt({75, 75});
    TapAt({10, 10});
    EXPECT_EQ(clicks, (std::vector<std::string>{"over", "under"}));
}

TEST_F(PointerRoutingTest, APanelWithoutHandlerBlocksWhatLiesBelow) {
    GameObject& low = RootCanvas("Low", 0);
    GameObject& high = RootCanvas("High", 1);
    MakeButton("low", low, {0, 0}, {200, 200});
    GameObject& panel = Widget("Panel", high, {0, 0}, {100, 100});
    // An image with no button takes the press and does nothing with it. Only clearing
    // raycastTarget opens the way to the button below.
    Image& image = panel.AddComponent<Image>();
    TapAt({50, 50});
    EXPECT_TRUE(clicks.empty());
    image.raycastTarget = false;
    TapAt({50, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"low"}));
}

TEST_F(PointerRoutingTest, CanvasGroupsLockOrLetThrough) {
    GameObject& low = RootCanvas("Low", 0);
    GameObject& high = RootCanvas("High", 1);
    MakeButton("low", low, {0, 0}, {200, 200});
    Button& top = MakeButton("high", high, {0, 0}, {200, 200});
    // Sits on the canvas object and governs the button beneath it. The two flags are independent:
    // interactable decides whether the button reacts, blocksRaycasts whether it is hit at all.
    auto& group = high.AddComponent<CanvasGroup>();
    group.interactable = false;
    TapAt({50, 50});
    EXPECT_TRUE(clicks.empty()) << "a locked button still catches the press";
    EXPECT_FALSE(top.IsInteractable());
    group.blocksRaycasts = false;
    TapAt({50, 50});
    EXPECT_EQ(clicks, (std::vector<std::string>{"low"}));
}

TEST_F(PointerRoutingTest, APressStaysWithItsButtonAndClicksOnlyWhenReleasedOverIt) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    Button& a = MakeButton("a", canvas, {0, 0}, {100, 100});
    MakeButton("b", canvas, {300, 0}, {100, 100});
    script.Enqueue(InputEvent::PointerDown(1, {50, 50}), 0);
    app.RunFrames(1);
    EXPECT_TRUE(a.IsPressed());
    // The tint is checked one frame after the pressed state, so it need not change in the frame in
    // which the press arrives.
    app.RunFrames(1);
    EXPECT_EQ(a.GetGameObject().GetComponent<Image>()->tint, a.pressedColor);
    // Releases over b, which covers x 300 to 400. The empty list shows that neither a, which was
    // left, nor b, which was never pressed, counts this as a click.
    script.Enqueue(InputEvent::PointerUp(1, {350, 50}), 0);
    app.RunFrames(2);
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(a.IsPressed());
    EXPECT_EQ(a.GetGameObject().GetComponent<Image>()->tint, a.normalColor);
}

TEST_F(PointerRoutingTest, TwoFingersPressTwoButtonsAtOnce) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    Button& a = MakeButton("a", canvas, {0, 0}, {100, 100});
    Button& b = MakeButton("b", canvas, {300, 0}, {100, 100});
    // The first argument identifies the pointer. Presses are tracked per pointer, so lifting
    // pointer 2 clicks b while pointer 1 keeps a held.
    script.Enqueue(InputEvent::PointerDown(1, {50, 50}), 0);
    script.Enqueue(InputEvent::PointerDown(2, {350, 50}), 0);
    app.RunFrames(1);
    EXPECT_TRUE(a.IsPressed());
    EXPECT_TRUE(b.IsPressed());
    script.Enqueue(InputEvent::PointerUp(2, {350, 50}), 0);
    app.RunFrames(1);
    EXPECT_TRUE(a.IsPressed());
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
}

TEST_F(PointerRoutingTest, ADisabledButtonForgetsThePressItHeld) {
    GameObject& canvas = RootCanvas("Canvas", 0);
    Button& a = MakeButton("a", canvas, {0, 0}, {100, 100});
    script.Enqueue(InputEvent::PointerDown(1, {50, 50}), 0);
    app.RunFrames(1);
    // No frame runs between the two calls, so the press has to be dropped by the deactivation
    // itself. The release at the same spot would otherwise complete a click.
    a.GetGameObject().SetActive(false);
    a.GetGameObject().SetActive(true);
    script.Enqueue(InputEvent::PointerUp(1, {50, 50}), 0);
    app.RunFrames(1);
    EXPECT_TRUE(clicks.empty());
}

}  // namespace
