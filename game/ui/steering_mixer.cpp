/*
 * Remembers what each source holds and forwards the direction that steers now.
 */
#include "game/ui/steering_mixer.h"

void SteeringMixer::Report(Source source, const engine::Vector2& direction, bool stop) {
    Held& self = held_[static_cast<std::size_t>(source)];
    if (!stop) {
        self = {true, direction};
        Forward(direction, false);
        return;
    }
    self.held = false;
    for (const Held& other : held_) {
        if (other.held) {
            // With stick and keys held and the keys newer, releasing the stick sends nothing: the
            // keys' direction is already out. Several remaining sources are tried in enum order.
            if (other.direction != lastDirection_ || lastStop_) {
                Forward(other.direction, false);
            }
            return;
        }
    }
    Forward(direction, true);
}

void SteeringMixer::Forward(const engine::Vector2& direction, bool stop) {
    lastDirection_ = direction;
    lastStop_ = stop;
    if (receiver_) {
        receiver_(direction, stop);
    }
}
