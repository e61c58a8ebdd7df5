/*
 * Turns held keys into a direction on each update and hands it to the reporter, which decides
 * whether the change is worth a callback.
 */
#include "engine/ui/keyboard_stick.h"

#include "engine/core/application.h"
#include "engine/input/input_system.h"

namespace engine {

void KeyboardStick::Update() {
    const auto* input = App().services().Get<InputSystem>();
    if (!input)
        return;
    auto held = [this, input](Key arrow, Key letter) {
        return input->GetKey(arrow) || (!arrowsOnly && input->GetKey(letter)) ? 1.0f : 0.0f;
    };
    // Opposite keys cancel out, and Right with Up gives (1, 1), which is normalised so that
    // diagonals are not faster.
    const Vector2 raw{held(Key::Right, Key::D) - held(Key::Left, Key::A),
                      held(Key::Up, Key::W) - held(Key::Down, Key::S)};
    reporter_.Steer(vec2::Normalized(raw));
}

}  // namespace engine
