#include "engine/ui/keyboard_stick.h"

#include "engine/core/application.h"
#include "engine/input/input_system.h"

namespace engine {

void KeyboardStick::Update() {
    const auto* input = App().services().Get<InputSystem>();
    if (!input)
        return;
    auto held = [input](Key a, Key b) {
        return input->GetKey(a) || input->GetKey(b) ? 1.0f : 0.0f;
    };
    const Vector2 raw{held(Key::Right, Key::D) - held(Key::Left, Key::A),
                      held(Key::Up, Key::W) - held(Key::Down, Key::S)};
    const Vector2 dir = vec2::Normalized(raw);
    if (dir == last_)
        return;
    const bool stop = dir == vec2::Zero;
    const Vector2 reported = stop ? last_ : dir;
    last_ = dir;
    if (callback_)
        callback_(reported, stop);
}

void KeyboardStick::OnDisable() {
    // Keys still held when the stick goes away must not leave the pawn walking.
    if (last_ != vec2::Zero && callback_)
        callback_(last_, true);
    last_ = vec2::Zero;
}

}  // namespace engine
