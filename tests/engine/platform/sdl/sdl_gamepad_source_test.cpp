/*
 * Drives a virtual SDL controller through the engine's frame loop and checks what reaches the
 * game: steering calls from the left stick and clicks from the south button. The fixture registers
 * the SDL source with the input system and records callbacks in calls and presses. Pad changes are
 * made between frames and show up only after app.RunFrames, so each expectation follows a run. A
 * second test checks the dead zone arithmetic directly, without SDL.
 */
#include "engine/platform/sdl/sdl_gamepad_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/application.h"
#include "engine/input/input_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/gamepad_stick.h"
#include "engine/ui/key_button.h"

namespace {

using engine::Vector2;

// A controller plugged in through SDL's virtual joystick driver: the same path as a real pad
// from SDL's controller layer upwards.
class VirtualPad {
public:
    // index_ must stay declared ahead of joystick_, because members are initialised in declaration
    // order and the open reads the index. A failed attach gives a negative index and leaves the
    // joystick null, which Ok reports.
    VirtualPad()
        : index_(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                           SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0)),
          joystick_(index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr) {}
    ~VirtualPad() { Unplug(); }
    bool Ok() const { return joystick_ != nullptr; }
    void Stick(float x, float y) {
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, Raw(x));
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, Raw(y));
    }
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    // Closes the handle before detaching the device. Nulling the pointer makes a second call
    // return at once, which the destructor needs when the test has already unplugged the pad:
    // index_ may by then belong to another device.
    void Unplug() {
        if (joystick_ == nullptr)
            return;
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        SDL_JoystickDetachVirtual(index_);
    }

private:
    // Maps -1..1 to -32767..32767, so 0.1 becomes 3276. Inputs beyond that range would not fit a
    // Sint16.
    static Sint16 Raw(float v) { return static_cast<Sint16>(v * 32767.0f); }
    int index_;
    SDL_Joystick* joystick_;
};

struct Call {
    Vector2 direction;
    bool stop;
};

class SdlGamepadSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = engine::SdlGamepadSource::Create();
        ASSERT_NE(source, nullptr);
        input.AddSource(*source);
        engine::GameObject& o = scene.CreateGameObject("Pad");
        o.AddComponent<engine::GamepadStick>().SetCallback([this](const Vector2& d, bool stop) {
            calls.push_back({d, stop});
        });
        engine::GameObject& b = scene.CreateGameObject("DropBoomBtn");
        button = &b.AddComponent<engine::Button>();
        b.AddComponent<engine::KeyButton>().padButton = engine::PadButton::South;
        button->AddListener([this] { ++presses; });
    }
    // Runs even when SetUp stopped at its assertion, hence the null check. The source is destroyed
    // before input, so it has to be taken off the list here.
    void TearDown() override {
        if (source)
            input.RemoveSource(*source);
    }

    // Before the scene, whose sticks still report a release when it goes.
    std::vector<Call> calls;
    int presses = 0;
    engine::Application app;
    engine::InputSystem input{app};
    engine::Scene scene{app};
    std::unique_ptr<engine::SdlGamepadSource> source;
    engine::Button* button = nullptr;
};

TEST_F(SdlGamepadSourceTest, APluggedPadSteersClicksAndStopsWhenUnplugged) {
    app.RunFrames(1);
    EXPECT_EQ(source->OpenCount(), 0u);
    VirtualPad pad;
    ASSERT_TRUE(pad.Ok()) << SDL_GetError();
    // The length of (0.1, -0.1) is about 0.14, below the 0.2 dead zone, so the pad opens without a
    // steering call.
    pad.Stick(0.1f, -0.1f);
    app.RunFrames(2);
    EXPECT_EQ(source->OpenCount(), 1u);
    EXPECT_TRUE(calls.empty()) << "inside the dead zone";

    // Pushed up on the pad, SDL reads negative y; the game reads up as +y.
    pad.Stick(0.0f, -1.0f);
    app.RunFrames(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0].direction.y, 1.0f, 1e-3f);
    EXPECT_NEAR(calls[0].direction.x, 0.0f, 1e-3f);
    EXPECT_FALSE(calls[0].stop);

    // The stick stays pushed up during all the button frames, yet only one more call is expected
    // by the end: an unchanged stick must not report again.
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    app.RunFrames(3);
    pad.Button(SDL_CONTROLLER_BUTTON_A, false);
    app.RunFrames(1);
    EXPECT_EQ(presses, 1) << "a held button clicks once";
    button->interactable = false;
    pad.Button(SDL_CONTROLLER_BUTTON_A, true);
    app.RunFrames(1);
    EXPECT_EQ(presses, 1) << "a locked button stays locked";

    pad.Unplug();
    app.RunFrames(1);
    EXPECT_EQ(source->OpenCount(), 0u);
    // The stop call repeats the last direction, (0, 1), rather than sending zero.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].stop);
    EXPECT_NEAR(calls[1].direction.y, 1.0f, 1e-3f);

    // Another pad comes along while playing.
    VirtualPad second;
    ASSERT_TRUE(second.Ok());
    second.Stick(-1.0f, 0.0f);
    app.RunFrames(1);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NEAR(calls[2].direction.x, -1.0f, 1e-3f);
}

TEST(GamepadStickTest, TheDeadZoneIsCutOutAndTheRestRescaled) {
    struct Case {
        Vector2 raw;
        Vector2 expected;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
        {{0.2f, 0.0f}, {0.0f, 0.0f}},
        {{0.0f, -0.6f}, {0.0f, -0.5f}},
        {{1.0f, 0.0f}, {1.0f, 0.0f}},
        {{1.0f, 1.0f}, {0.70710677f, 0.70710677f}},
        {{-0.36f, 0.48f}, {-0.3f, 0.4f}},
    };
    for (const Case& c : cases) {
        // Length is rescaled as (length - 0.2) / 0.8 and capped at 1, with the direction kept.
        // (-0.36, 0.48) is 0.6 long, becomes 0.5 long, and so gives (-0.3, 0.4).
        const Vector2 s = engine::GamepadStick::Steering(c.raw);
        EXPECT_NEAR(s.x, c.expected.x, 1e-5f) << c.raw.x << " " << c.raw.y;
        EXPECT_NEAR(s.y, c.expected.y, 1e-5f) << c.raw.x << " " << c.raw.y;
    }
}

}  // namespace
