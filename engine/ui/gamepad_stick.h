#pragma once

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/ui/stick_reporter.h"

namespace engine {

// Gamepad play: the left stick steers like the on-screen stick. Inside the dead zone it
// rests; beyond it the tilt is rescaled to run from 0 at the edge of the dead zone to 1 at
// full tilt. Reports each change (x right, y up) and the last direction with `stop` set when
// the stick comes back to rest or the pad goes away.
class GamepadStick final : public Cloneable<GamepadStick> {
public:
    using MoveCallback = StickReporter::MoveCallback;
    static constexpr float kDeadZone = 0.2f;

    void SetCallback(MoveCallback callback) { reporter_.SetCallback(std::move(callback)); }
    void Update() override;
    void OnDisable() override { reporter_.Release(); }

    // The steering a raw stick gives: (0, 0) inside the dead zone.
    static Vector2 Steering(const Vector2& raw);

private:
    StickReporter reporter_;
};

}  // namespace engine
