/*
 * Feeds pointer, keyboard, gamepad and script steering into one mixer, which holds the receiver.
 * Pointer events are measured from the knob's resting position, which Update reads once after the
 * first activation and which script input waits for. A script is replayed as press, drag and
 * release through the same handlers a finger uses. Disabling the stick ends a press in progress,
 * and destroying it detaches the callbacks given to the sibling components.
 */
#include "game/ui/joystick.h"

#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/scene/game_object.h"
#include "engine/ui/gamepad_stick.h"
#include "engine/ui/keyboard_stick.h"
#include "framework/automation/scripted_stick.h"

namespace {

// Reuses a component already on the object, so one placed in the layout is not doubled.
template <class T>
T& SiblingOf(engine::GameObject& object) {
    if (T* found = object.GetComponent<T>()) {
        return *found;
    }
    return object.AddComponent<T>();
}

}  // namespace

void Joystick::RegisterMoveCallBack(MoveCallback callback) {
    mixer_.SetReceiver(std::move(callback));
}

void Joystick::Awake() {
    SiblingOf<engine::KeyboardStick>(GetGameObject())
        .SetCallback([this](const engine::Vector2& direction, bool stop) {
            mixer_.Report(SteeringMixer::Source::Keys, direction, stop);
        });
    SiblingOf<engine::GamepadStick>(GetGameObject())
        .SetCallback([this](const engine::Vector2& direction, bool stop) {
            mixer_.Report(SteeringMixer::Source::Pad, direction, stop);
        });
}

void Joystick::OnEnable() {
    // Only the first activation counts; a later one does not cause the origin to be read again
    // from a knob that may have moved.
    if (!activated_) {
        activated_ = true;
        activationFrame_ = GetTime().FrameCount();
    }
}

void Joystick::Update() {
    // The layout has settled by the frame after the first activation.
    if (!originRead_ && GetTime().FrameCount() > activationFrame_) {
        // Set even when there is no knob: the origin then stays at (0, 0) and scripts are not held
        // up.
        originRead_ = true;
        if (engine::RectTransform* knob = followerTran.Get()) {
            originCenternPoint = knob->Position();
        }
    }
    FollowScript();
}

void Joystick::OnDisable() {
    // A finger still on the stick must neither keep the pawn walking nor reach a stick that
    // is gone.
    if (auto* input = App().services().Get<engine::InputSystem>()) {
        input->Forget(*this);
    }
    // Also true while a script holds the stick, since FollowScript presses through OnPointerDown.
    if (fingerDown_) {
        OnPointerUp({});
    }
    // A script still holding when the stick is enabled again then starts with a new press.
    scriptHeld_ = false;
}

void Joystick::OnDestroy() {
    ReleaseSiblings();
}

void Joystick::OnPointerDown(const engine::PointerEventData& e) {
    fingerDown_ = true;
    if (mixer_.HasReceiver()) {
        currentDirection = Normalize(e.position - originCenternPoint);
        mixer_.Report(SteeringMixer::Source::Stick, currentDirection, false);
    }
    MoveKnob(e.position);
}

void Joystick::OnDrag(const engine::PointerEventData& e) {
    const engine::Vector2 offset = e.position - originCenternPoint;
    const engine::Vector2 direction = Normalize(offset);
    const engine::Vector2 change = direction - currentDirection;
    // Compares squared lengths, so changes under 0.00001 are not reported. Dragging straight
    // outwards from an offset of (30, 40) to (60, 80) keeps the direction (0.6, 0.8) and reports
    // nothing, though the knob still moves.
    if (glm::dot(change, change) >= 1e-10f) {
        currentDirection = direction;
        if (mixer_.HasReceiver()) {
            mixer_.Report(SteeringMixer::Source::Stick, direction, false);
        }
    }
    // Holds the knob on the circle: with the default radius of 128, an offset of (300, 400) puts
    // it at (76.8, 102.4) from the origin.
    if (glm::length(offset) > moveMaxRadius) {
        MoveKnob(originCenternPoint + direction * moveMaxRadius);
    } else {
        MoveKnob(e.position);
    }
}

// Reports the last direction with the stop flag set. The event is not read, which lets OnDisable
// pass an empty one.
void Joystick::OnPointerUp(const engine::PointerEventData& /*e*/) {
    fingerDown_ = false;
    if (mixer_.HasReceiver()) {
        mixer_.Report(SteeringMixer::Source::Stick, currentDirection, true);
    }
    MoveKnob(originCenternPoint);
}

engine::Vector2 Joystick::Normalize(const engine::Vector2& v) {
    const float length = glm::length(v);
    return length > 0.00001f ? v / length : engine::vec2::Zero;
}

void Joystick::MoveKnob(const engine::Vector2& screen) {
    if (engine::RectTransform* knob = followerTran.Get()) {
        knob->SetPosition(screen);
    }
}

// Compares the script's state with the last one seen, so a steady hold causes one press and no
// further events.
void Joystick::FollowScript() {
    const auto* script = App().services().Get<framework::ScriptedStick>();
    // A stick held from the frame the form opens waits for the origin: a knob pushed before
    // it is read would be taken for the origin.
    if (script == nullptr || !originRead_) {
        return;
    }
    engine::PointerEventData e;
    if (script->Held()) {
        // A unit direction lands on the rim: (1, 0) is 128 pixels right of the origin by default.
        e.position = originCenternPoint + script->Direction() * moveMaxRadius;
        if (!scriptHeld_) {
            scriptHeld_ = true;
            scriptDirection_ = script->Direction();
            OnPointerDown(e);
        } else if (script->Direction() != scriptDirection_) {
            scriptDirection_ = script->Direction();
            OnDrag(e);
        }
    } else if (scriptHeld_) {
        scriptHeld_ = false;
        OnPointerUp(e);
    }
}

// The callbacks capture this, and the siblings are components of their own that could still call
// them, so they are emptied.
void Joystick::ReleaseSiblings() {
    if (auto* keys = GetComponent<engine::KeyboardStick>()) {
        keys->SetCallback({});
    }
    if (auto* pad = GetComponent<engine::GamepadStick>()) {
        pad->SetCallback({});
    }
}
