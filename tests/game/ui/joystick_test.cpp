/*
 * Checks an on-screen joystick that turns fingers, keys and scripts into a direction for one
 * receiver and moves a knob around its rest. The receiver records its calls, and tests compare
 * their sequence, because the stick reports changes of direction and not every event. Input comes
 * from direct calls to the pointer handlers or from scripts played by RunFrames. The knob's rest
 * is read as the origin in the first frame, so the fixture runs one frame before a test starts.
 */
#include "game/ui/joystick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/asset/component_registry.h"
#include "engine/asset/template_loader.h"
#include "engine/input/key.h"
#include "engine/ui/gamepad_stick.h"
#include "engine/ui/image.h"
#include "engine/ui/keyboard_stick.h"
#include "engine/ui/ui_components.h"
#include "framework/automation/scripted_stick.h"
#include "game/ui/ui_components.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using engine::InputEvent;
using engine::Key;
using engine::Vector2;

// One report to the receiver. With stop set, steering has ended and direction repeats the last one
// steered.
struct Call {
    Vector2 direction;
    bool stop;
};

// A stick whose knob rests at (200, 200) on an 800 x 600 screen, its receiver recording.
class JoystickTest : public UiFixture {
protected:
    JoystickTest() {
        stick = &MakeStick("UIGame");
        app.RunFrames(1);
    }
    // Builds a canvas with a touch area and its knob. It does not run a frame, so the origin is
    // still unread when it returns.
    Joystick& MakeStick(const char* canvasName) {
        engine::GameObject& canvas = RootCanvas(canvasName, 0);
        engine::GameObject& area = Widget("Joystick", canvas, {0, 0}, {400, 400});
        area.AddComponent<engine::Image>();
        engine::GameObject& knob = Widget("Knob", area, {150, 150}, {100, 100});
        // With the pivot in the middle, the position is the knob's centre: (200, 200) for a square
        // from 150 to 250.
        knob.GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
        knob.GetComponent<engine::RectTransform>()->anchoredPosition = {200, 200};
        Joystick& made = area.AddComponent<Joystick>();
        made.followerTran = knob.GetComponent<engine::RectTransform>();
        return made;
    }
    // The scene goes after the fixture's members; its stick must not report into them.
    ~JoystickTest() override { stick->RegisterMoveCallBack({}); }

    // Kept out of the constructor, so a test can also run without a receiver.
    void Listen() {
        stick->RegisterMoveCallBack([this](const Vector2& d, bool stop) {
            calls.push_back({d, stop});
        });
    }
    static engine::PointerEventData At(Vector2 p) {
        engine::PointerEventData e;
        e.position = p;
        return e;
    }
    Vector2 Knob() const { return stick->followerTran->Position(); }

    Joystick* stick = nullptr;
    std::vector<Call> calls;
    const Vector2 origin{200, 200};
};

TEST_F(JoystickTest, TheOriginIsTheKnobsRestAfterTheFirstFrame) {
    EXPECT_EQ(stick->originCenternPoint, origin);
    stick->followerTran->SetPosition({0, 0});
    app.RunFrames(2);
    EXPECT_EQ(stick->originCenternPoint, origin) << "read once only";
}

TEST_F(JoystickTest, ADragAlongOneRayReportsOnceAndTheKnobStopsAtTheRadius) {
    Listen();
    stick->OnPointerDown(At(origin + Vector2(10, 0)));
    stick->OnDrag(At(origin + Vector2(60, 0)));
    stick->OnDrag(At(origin + Vector2(300, 0)));
    // 10, 60 and 300 px lie on the same ray, so the direction stays (1, 0) and only the first is
    // reported.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].direction, Vector2(1, 0));
    EXPECT_FALSE(calls[0].stop);
    // 300 px is cut to the radius of 128.
    EXPECT_EQ(Knob(), origin + Vector2(128, 0));

    // 300 px up and to the right: the knob sits 128 px out on the line to the finger.
    stick->OnDrag(At(origin + Vector2(180, 240)));
    ASSERT_EQ(calls.size(), 2u);
    // (180, 240) is 300 long, so the direction is (0.6, 0.8), and 128 times that puts the knob at
    // (76.8, 102.4) from the origin.
    EXPECT_NEAR(calls[1].direction.x, 0.6f, 1e-6f);
    EXPECT_NEAR(calls[1].direction.y, 0.8f, 1e-6f);
    EXPECT_NEAR(Knob().x, origin.x + 76.8f, 1e-3f);
    EXPECT_NEAR(Knob().y, origin.y + 102.4f, 1e-3f);

    stick->OnPointerUp(At(origin + Vector2(180, 240)));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[2].stop);
    EXPECT_EQ(calls[2].direction, calls[1].direction) << "the release carries the last direction";
    EXPECT_EQ(Knob(), origin);
    // The release moves the knob back but does not clear the direction.
    EXPECT_EQ(stick->currentDirection, calls[1].direction);
}

TEST_F(JoystickTest, ATouchFarOutPutsTheKnobUnderTheFingerUntilTheFirstDrag) {
    Listen();
    stick->OnPointerDown(At(origin + Vector2(200, 0)));
    // The touch itself is not limited to the radius, so 200 px stays 200; the drag after it cuts
    // to 128.
    EXPECT_EQ(Knob(), origin + Vector2(200, 0));
    stick->OnDrag(At(origin + Vector2(201, 0)));
    EXPECT_EQ(Knob(), origin + Vector2(128, 0));
    // The drag keeps the direction of the touch, so it adds no report.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(JoystickTest, ATouchOnTheCentreReportsNoDirectionWithoutStopping) {
    Listen();
    stick->OnPointerDown(At(origin));
    ASSERT_EQ(calls.size(), 1u);
    // At the centre there is no direction to normalise: the report is exactly zero, and it still
    // counts as a touch and not as a stop.
    EXPECT_EQ(calls[0].direction, engine::vec2::Zero);
    EXPECT_FALSE(calls[0].stop);
}

TEST_F(JoystickTest, WithoutAReceiverTheKnobStillMoves) {
    stick->OnPointerDown(At(origin + Vector2(0, 50)));
    // With nobody to report to, the direction stays zero although the finger is 50 px off the
    // centre.
    EXPECT_EQ(stick->currentDirection, engine::vec2::Zero);
    EXPECT_EQ(Knob(), origin + Vector2(0, 50));
    stick->OnPointerUp(At(origin + Vector2(0, 50)));
    EXPECT_EQ(Knob(), origin);
}

TEST_F(JoystickTest, AFingerAboveTheCentreOnScreenSteersUp) {
    Listen();
    // Through the input system, as the window delivers it: y grows upwards.
    script.Drag(1, origin, origin + Vector2(0, 100), 4);
    app.RunFrames(8);
    ASSERT_GE(calls.size(), 2u);
    // The last call is the stop, so the one before it holds the final steering direction.
    EXPECT_NEAR(calls[calls.size() - 2].direction.y, 1.0f, 1e-6f);
    EXPECT_NEAR(calls[calls.size() - 2].direction.x, 0.0f, 1e-6f);
    EXPECT_TRUE(calls.back().stop);
}

TEST_F(JoystickTest, AScriptHoldsTheStickThroughThePointerPath) {
    // Hides the fixture's input script of the same name; this one holds the stick and not the
    // pointer or keys.
    framework::ScriptedStick script;
    app.services().Provide(&script);
    Listen();
    script.Hold(1, 0);
    app.RunFrames(3);
    script.Hold(0, -1);
    app.RunFrames(1);
    script.Release();
    app.RunFrames(1);
    // The services were given the address of a local, so it is taken out before the local ends.
    app.services().Remove(&script);
    // Three frames of one hold give a single report, the new direction a second and the release
    // the third.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].direction, Vector2(1, 0));
    EXPECT_EQ(calls[1].direction, Vector2(0, -1));
    EXPECT_TRUE(calls[2].stop);
    EXPECT_EQ(Knob(), origin);
}

// A stick held from the frame the HUD opens (an autopilot's) waits for the origin: pushing
// the knob before the origin is read would make the pushed spot the origin for good.
TEST_F(JoystickTest, AScriptHoldingFromTheFirstFrameLeavesTheOriginAtTheKnobsRest) {
    framework::ScriptedStick script;
    app.services().Provide(&script);
    script.Hold(1, 0);
    // Made during a frame, before the components update, as a form opens.
    Joystick* made = nullptr;
    // The lambda uses made by reference, so made is declared first and outlives the registration.
    const engine::SystemRegistration opening(
        app, app.AddSystem(engine::FrameStage::Framework, 0, [&] {
            // The system runs each frame, but only the first one may build the stick.
            if (made == nullptr) {
                made = &MakeStick("UIGameLate");
                // Listen serves only the fixture's stick, which stays without a receiver here, so
                // calls holds this stick's reports alone.
                made->RegisterMoveCallBack([this](const Vector2& d, bool stop) {
                    calls.push_back({d, stop});
                });
            }
        }));
    app.RunFrames(3);
    ASSERT_NE(made, nullptr);
    Joystick& late = *made;
    EXPECT_EQ(late.originCenternPoint, origin);
    // The hold pushes the knob a full radius from its rest; an origin read too late would already
    // include that push.
    EXPECT_EQ(late.followerTran->Position(), origin + Vector2(late.moveMaxRadius, 0));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().direction, Vector2(1, 0));
    EXPECT_FALSE(calls.front().stop);
    script.Release();
    app.RunFrames(1);
    app.services().Remove(&script);
    // The fixture's destructor clears only its own stick, and the scene outlives calls, so this
    // receiver is removed here.
    late.RegisterMoveCallBack({});
    EXPECT_EQ(late.followerTran->Position(), origin);
}

TEST_F(JoystickTest, KeysSteerInEightDirections) {
    // About 0.7071, each part of a diagonal of length 1.
    const float d = std::sqrt(0.5f);
    struct Case {
        std::vector<Key> keys;
        Vector2 expected;
    };
    // Arrows and letters can be mixed. Opposite keys cancel, so Left, Right and Up together give
    // (0, 1).
    const Case cases[] = {
        {{Key::Up}, {0, 1}},
        {{Key::S}, {0, -1}},
        {{Key::Left}, {-1, 0}},
        {{Key::D}, {1, 0}},
        {{Key::W, Key::D}, {d, d}},
        {{Key::Up, Key::Left}, {-d, d}},
        {{Key::Down, Key::A}, {-d, -d}},
        {{Key::S, Key::Right}, {d, -d}},
        {{Key::Left, Key::Right, Key::Up}, {0, 1}},
    };
    Listen();
    for (const Case& c : cases) {
        calls.clear();
        for (Key k : c.keys)
            script.Enqueue(InputEvent::KeyDown(k));
        // The keys of a case go down before the same frame, so a diagonal arrives as one report
        // and not one for each key.
        app.RunFrames(1);
        for (Key k : c.keys)
            script.Enqueue(InputEvent::KeyUp(k));
        app.RunFrames(1);
        ASSERT_EQ(calls.size(), 2u) << "one call per change";
        EXPECT_NEAR(calls[0].direction.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(calls[0].direction.y, c.expected.y, 1e-6f);
        EXPECT_FALSE(calls[0].stop);
        EXPECT_TRUE(calls[1].stop) << "letting go of the last key stops";
        EXPECT_EQ(calls[1].direction, calls[0].direction);
    }
}

TEST_F(JoystickTest, AKeyReleaseNeverStopsAFingerOnTheStick) {
    Listen();
    stick->OnPointerDown(At(origin + Vector2(0, 40)));
    script.Enqueue(InputEvent::KeyDown(Key::Right));
    app.RunFrames(1);
    script.Enqueue(InputEvent::KeyUp(Key::Right));
    app.RunFrames(1);
    // The finger's (0, 1), the key's (1, 0), then the finger's direction again when the key is let
    // go.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].direction, Vector2(1, 0));
    EXPECT_EQ(calls[2].direction, Vector2(0, 1)) << "the finger steers again";
    EXPECT_FALSE(calls[2].stop);

    // Lifting the finger while a key is held hands over to the key.
    script.Enqueue(InputEvent::KeyDown(Key::Left));
    app.RunFrames(1);
    stick->OnPointerUp(At(origin));
    // Left was the fourth report. Lifting the finger adds none, because the key still holds the
    // stick and its direction is unchanged.
    ASSERT_EQ(calls.size(), 4u) << "the key's direction already steers";
    script.Enqueue(InputEvent::KeyUp(Key::Left));
    app.RunFrames(1);
    ASSERT_EQ(calls.size(), 5u);
    // Only now does nothing hold the stick, so this release is the one that stops.
    EXPECT_TRUE(calls[4].stop);
    EXPECT_EQ(calls[4].direction, Vector2(-1, 0));
}

TEST_F(JoystickTest, WithDevelopmentKeysOnlyTheArrowsSteer) {
    Listen();
    // The fixture does not add this component; it comes with the Joystick.
    stick->GetComponent<engine::KeyboardStick>()->arrowsOnly = true;
    script.PressKey(Key::A);
    script.PressKey(Key::D);
    app.RunFrames(3);
    // The letters give no report at all, neither a direction nor a stop.
    EXPECT_TRUE(calls.empty());
    script.Enqueue(InputEvent::KeyDown(Key::Left));
    app.RunFrames(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].direction, Vector2(-1, 0));
}

TEST_F(JoystickTest, FromALayoutItFindsItsKnobAndTakesKeyAndPadSticks) {
    engine::ComponentRegistry registry;
    engine::RegisterUiComponents(registry);
    // The layout names component types of both the engine and the game, so both sets are
    // registered before it is parsed.
    RegisterGameUIComponents(registry);
    engine::TemplateLoader loader(registry, scene.Layers());
    auto made = loader.Parse(R"({"name": "Stick", "components": [{"type": "RectTransform"},
        {"type": "Joystick", "fields": {"followerTran": "Knob", "moveMaxRadius": 64}}],
        "children": [{"name": "Knob", "components": [{"type": "RectTransform"}]}]})",
                             "Stick.morv");
    ASSERT_TRUE(made) << made.error;
    engine::GameObject& root = made.value->Instantiate(scene);
    auto* joystick = root.GetComponent<Joystick>();
    ASSERT_NE(joystick, nullptr);
    EXPECT_FLOAT_EQ(joystick->moveMaxRadius, 64.0f);
    // The layout gives followerTran as a child's name, which has to resolve to the RectTransform
    // of the Knob in this same instance.
    EXPECT_EQ(
        joystick->followerTran.Get(),
        root.GetTransform().Find("Knob")->GetGameObject().GetComponent<engine::RectTransform>());
    // The layout lists neither of these two sticks, so the Joystick brings them along.
    EXPECT_NE(root.GetComponent<engine::KeyboardStick>(), nullptr);
    EXPECT_NE(root.GetComponent<engine::GamepadStick>(), nullptr);
    joystick->RegisterMoveCallBack({});
}

TEST_F(JoystickTest, AStickThatGoesAwayUnderAFingerStopsThePawnOnce) {
    Listen();
    // Sent through the input script and not to the handler, so the input system itself knows of
    // the finger when the stick goes.
    script.Enqueue(InputEvent::PointerDown(1, origin + Vector2(50, 0)));
    app.RunFrames(1);
    ASSERT_EQ(calls.size(), 1u);
    stick->GetGameObject().SetActive(false);
    // No frame runs in between: switching the object off reports the stop at once, so a pawn is
    // not left walking.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].stop);
    script.Enqueue(InputEvent::PointerUp(1, origin + Vector2(50, 0)));
    app.RunFrames(1);
    EXPECT_EQ(calls.size(), 2u) << "the lifted finger no longer reaches the stick";
}

}  // namespace
