/*
 * Feeds scripted key, text and pointer events through an InputSystem and checks what each frame of
 * the Application sees of them. The fixture registers a ScriptedInputSource; a test queues events
 * with frame offsets, runs frames, and then reads the state back by polling or from the log of a
 * Widget. The Widget is both the raycaster that answers hit tests and the handler that gets the
 * pointer callbacks, so its log shows the routing and the order of events.
 */
#include "engine/input/input_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/scripted_input_source.h"

namespace {

using namespace engine;

class InputTest : public ::testing::Test {
protected:
    // The body runs once all three members exist, so script can be added although it is declared
    // last. app has to stay ahead of input, which is built from it.
    InputTest() { input.AddSource(script); }
    Application app;
    InputSystem input{app};
    ScriptedInputSource script;
};

TEST_F(InputTest, KeyDownHeldAndUpAcrossFrames) {
    std::vector<std::string> seen;
    // The keys are sampled inside the Update stage because down and up hold for one frame only; a
    // check after RunFrames would miss them.
    app.AddSystem(FrameStage::Update, 0, [&] {
        std::string s;
        s += input.GetKeyDown(Key::A) ? "down " : "";
        s += input.GetKey(Key::A) ? "held " : "";
        s += input.GetKeyUp(Key::A) ? "up" : "";
        seen.push_back(s);
    });
    script.Enqueue(InputEvent::KeyDown(Key::A), 0);
    // Offsets count frames from now: frame 0 gives "down held", frame 1 "held", frame 2 "up" and
    // frame 3 nothing. In the frame of the release the key no longer counts as held.
    script.Enqueue(InputEvent::KeyUp(Key::A), 2);
    script.PressKey(Key::B);
    app.RunFrames(4);
    EXPECT_EQ(seen, (std::vector<std::string>{"down held ", "held ", "up", ""}));
    EXPECT_FALSE(input.GetKey(Key::B));
    EXPECT_EQ(input.Pointers().size(), 0u);
}

TEST_F(InputTest, TextEntryLastsOneFrame) {
    script.Type("名字");
    app.Tick();
    EXPECT_EQ(input.TextThisFrame(), "名字");
    app.Tick();
    EXPECT_EQ(input.TextThisFrame(), "");
}

TEST(KeyNames, SdlNamesCaseInsensitive) {
    EXPECT_EQ(KeyFromName("T"), Key::T);
    EXPECT_EQ(KeyFromName("t"), Key::T);
    EXPECT_EQ(KeyFromName("Return"), Key::Return);
    EXPECT_EQ(KeyFromName("space"), Key::Space);
    EXPECT_EQ(KeyFromName("Left Shift"), Key::LeftShift);
    EXPECT_EQ(KeyFromName("7"), Key::Digit7);
    // An unknown name gives a result that tests false instead of some default key.
    EXPECT_FALSE(KeyFromName("Hyper"));
    EXPECT_EQ(KeyName(Key::Escape), "Escape");
}

// A widget covering the left half of a 100 x 100 screen.
struct Widget : PointerHandler, PointerRaycaster {
    int Priority() const override { return priority; }
    // The edge is exclusive: x = 49 hits and x = 50 does not. y is ignored.
    PointerHandler* HitTest(const Vector2& p) override { return p.x < 50 ? this : nullptr; }
    void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
    void OnBeginDrag(const PointerEventData& e) override { Note("begin", e); }
    void OnDrag(const PointerEventData& e) override { Note("drag", e); }
    void OnEndDrag(const PointerEventData& e) override { Note("end", e); }
    void OnPointerUp(const PointerEventData& e) override {
        Note("up", e);
        // input must be set before forgetOnUp, as it is used without a check. Forget runs here in
        // the middle of the delivery of the release.
        if (forgetOnUp)
            input->Forget(*this);
    }
    void OnPointerClick(const PointerEventData& e) override { Note("click", e); }
    void Note(const char* what, const PointerEventData& e) {
        log.push_back(std::string(what) + " " + std::to_string(e.pointerId) + " " +
                      std::to_string(static_cast<int>(e.position.x)));
    }
    int priority = 0;
    bool forgetOnUp = false;
    InputSystem* input = nullptr;
    std::vector<std::string> log;
};

TEST_F(InputTest, PointerIsRoutedToTheHandlerUnderItUntilItGoesUp) {
    Widget w;
    input.AddRaycaster(w);
    script.Tap(1, {10, 10});
    app.RunFrames(2);
    EXPECT_EQ(w.log, (std::vector<std::string>{"down 1 10", "up 1 10", "click 1 10"}));

    w.log.clear();
    // A drag leaves the widget: moves still go to it, but it is no click.
    script.Drag(2, {10, 10}, {90, 10}, 4);
    app.RunFrames(6);
    // Steps of (90 - 10) / 4 = 20 put the moves at x = 30, 50, 70 and 90. The first one is far
    // enough to start the drag and logs both begin and drag; on release, up comes before end.
    EXPECT_EQ(w.log, (std::vector<std::string>{"down 2 10", "begin 2 30", "drag 2 30", "drag 2 50",
                                               "drag 2 70", "drag 2 90", "up 2 90", "end 2 90"}));

    w.log.clear();
    script.Tap(3, {80, 10});  // nothing there
    app.RunFrames(2);
    EXPECT_TRUE(w.log.empty());
}

TEST_F(InputTest, SmallMovesAreNotADragAndAForgottenHandlerGetsNothingMore) {
    Widget w;
    w.input = &input;
    w.forgetOnUp = true;
    input.AddRaycaster(w);
    script.Enqueue(InputEvent::PointerDown(1, {10, 10}), 0);
    // A move by (2, 1), about 2.2 units, which stays below the distance that starts a drag.
    script.Enqueue(InputEvent::PointerMove(1, {12, 11}), 1);
    script.Enqueue(InputEvent::PointerUp(1, {12, 11}), 2);
    app.RunFrames(3);
    // No drag; the handler forgot itself in OnPointerUp, so no click follows.
    EXPECT_EQ(w.log, (std::vector<std::string>{"down 1 10", "up 1 12"}));
}

TEST_F(InputTest, HigherPriorityRaycasterWins) {
    Widget low, high;
    high.priority = 10;
    input.AddRaycaster(low);
    // high is added second, so it wins by its priority and not by being first in line. Its three
    // entries are down, up and click.
    input.AddRaycaster(high);
    script.Tap(1, {10, 10});
    app.RunFrames(2);
    EXPECT_TRUE(low.log.empty());
    EXPECT_EQ(high.log.size(), 3u);
}

}  // namespace
