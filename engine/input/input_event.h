#pragma once

#include <string>

#include "engine/input/key.h"
#include "engine/math/math.h"

namespace engine {

// The gamepad buttons the game reads, by their place on the pad.
enum class PadButton { South, East };
inline constexpr int kPadButtonCount = 2;

// One raw event from a window or a script. Screen positions are pixels from the bottom-left.
struct InputEvent {
    // Composition: the text an input method is composing, not yet committed (empty: ended).
    // PadStick: the gamepad's left stick now, in `position` (x right, y up, each in [-1, 1]).
    enum class Kind {
        KeyDown,
        KeyUp,
        PointerDown,
        PointerMove,
        PointerUp,
        Text,
        Composition,
        PadStick,
        PadButtonDown,
        PadButtonUp
    };
    Kind kind;
    Key key = Key::A;
    int pointerId = 0;
    Vector2 position{0.0f};
    std::string text;
    PadButton padButton = PadButton::South;

    static InputEvent KeyDown(Key k) { return {Kind::KeyDown, k, 0, {}, {}}; }
    static InputEvent KeyUp(Key k) { return {Kind::KeyUp, k, 0, {}, {}}; }
    static InputEvent PointerDown(int id, Vector2 p) {
        return {Kind::PointerDown, Key::A, id, p, {}};
    }
    static InputEvent PointerMove(int id, Vector2 p) {
        return {Kind::PointerMove, Key::A, id, p, {}};
    }
    static InputEvent PointerUp(int id, Vector2 p) { return {Kind::PointerUp, Key::A, id, p, {}}; }
    static InputEvent Text(std::string t) { return {Kind::Text, Key::A, 0, {}, std::move(t)}; }
    static InputEvent Composition(std::string t) {
        return {Kind::Composition, Key::A, 0, {}, std::move(t)};
    }
    static InputEvent PadStick(Vector2 stick) { return {Kind::PadStick, Key::A, 0, stick, {}}; }
    static InputEvent PadButtonDown(PadButton b) {
        return {Kind::PadButtonDown, Key::A, 0, {}, {}, b};
    }
    static InputEvent PadButtonUp(PadButton b) { return {Kind::PadButtonUp, Key::A, 0, {}, {}, b}; }
};

}  // namespace engine
