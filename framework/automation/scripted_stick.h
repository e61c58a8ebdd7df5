#pragma once

#include "engine/math/math.h"

namespace framework {

// A joystick held by automation: the game's on-screen stick reads it besides the touches.
class ScriptedStick {
public:
    void Hold(float dx, float dz) {
        direction_ = engine::Vector2(dx, dz);
        held_ = true;
    }
    void Release() {
        direction_ = engine::Vector2(0.0f);
        held_ = false;
    }
    bool Held() const { return held_; }
    // x and z on the ground plane, as given to Hold.
    engine::Vector2 Direction() const { return direction_; }

private:
    engine::Vector2 direction_{0.0f};
    bool held_ = false;
};

}  // namespace framework
