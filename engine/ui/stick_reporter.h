#pragma once

#include <functional>

#include "engine/math/math.h"

namespace engine {

// What keyboard and gamepad play report, like the on-screen stick: each change of direction,
// and on coming to rest the last direction with `stop` set.
class StickReporter {
public:
    using MoveCallback = std::function<void(const Vector2& direction, bool stop)>;

    void SetCallback(MoveCallback callback) { callback_ = std::move(callback); }
    // The steering now; (0, 0) is at rest. Changes smaller than 1e-5 are none.
    void Steer(const Vector2& direction);
    // At rest, whatever was held: for a source that goes away.
    void Release() { Steer(vec2::Zero); }

private:
    MoveCallback callback_;
    Vector2 last_{0.0f};
};

}  // namespace engine
