/*
 * Filters steering down to real changes. Going from (0.6, 0.8) to rest reports (0.6, 0.8) with
 * stop set.
 */
#include "engine/ui/stick_reporter.h"

namespace engine {

void StickReporter::Steer(const Vector2& direction) {
    const Vector2 change = direction - last_;
    if (glm::dot(change, change) < 1e-10f)
        return;
    const bool stop = direction == vec2::Zero;
    const Vector2 reported = stop ? last_ : direction;
    // Updated before the callback, so a nested Steer compares against the new direction.
    last_ = direction;
    if (callback_)
        callback_(reported, stop);
}

}  // namespace engine
