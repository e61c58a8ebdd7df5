/*
 * Polls the pad stick each frame and passes the rescaled tilt to the reporter.
 */
#include "engine/ui/gamepad_stick.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/input/input_system.h"

namespace engine {

Vector2 GamepadStick::Steering(const Vector2& raw) {
    const float tilt = glm::length(raw);
    if (!(tilt > kDeadZone))
        return vec2::Zero;
    // A tilt of 0.6 gives 0.4 / 0.8 = 0.5; the cap holds tilts above 1 to 1.
    const float scaled = std::min(1.0f, (tilt - kDeadZone) / (1.0f - kDeadZone));
    return raw / tilt * scaled;
}

void GamepadStick::Update() {
    if (const auto* input = App().services().Get<InputSystem>())
        reporter_.Steer(Steering(input->PadStick()));
}

}  // namespace engine
