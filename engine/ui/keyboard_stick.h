#pragma once

#include <functional>

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

// Keyboard play: the arrow keys and WASD steer like the on-screen stick, reporting a unit
// screen direction (x right, y up) on every change and the last direction with `stop` set
// when all keys are let go.
class KeyboardStick final : public Cloneable<KeyboardStick> {
public:
    using MoveCallback = std::function<void(const Vector2& direction, bool stop)>;

    void SetCallback(MoveCallback callback) { callback_ = std::move(callback); }
    void Update() override;
    void OnDisable() override;

private:
    MoveCallback callback_;
    Vector2 last_{0.0f};
};

}  // namespace engine
