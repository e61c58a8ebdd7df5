#pragma once

#include <string>

#include "engine/input/key.h"
#include "engine/math/math.h"

namespace engine {

// One raw event from a window or a script. Screen positions are pixels from the bottom-left.
struct InputEvent {
    // Composition: the text an input method is composing, not yet committed (empty: ended).
    enum class Kind { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, Text, Composition };
    Kind kind;
    Key key = Key::A;
    int pointerId = 0;
    Vector2 position{0.0f};
    std::string text;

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
};

}  // namespace engine
