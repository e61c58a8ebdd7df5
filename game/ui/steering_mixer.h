#pragma once

#include <array>
#include <functional>

#include "engine/math/math.h"

// Merges the ways of steering (finger on the stick, keys, gamepad) into one receiver: the
// latest report steers, and letting go of one way hands over to another still held instead of
// stopping the pawn. Only when nothing is held any more does the stop go out.
class SteeringMixer {
public:
    enum class Source { Stick, Keys, Pad };
    using Receiver = std::function<void(const engine::Vector2& direction, bool stop)>;

    void SetReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
    bool HasReceiver() const { return static_cast<bool>(receiver_); }
    // A direction (stop false) or the end of this source's steering (stop true).
    void Report(Source source, const engine::Vector2& direction, bool stop);

private:
    struct Held {
        bool held = false;
        engine::Vector2 direction{0.0f};
    };
    void Forward(const engine::Vector2& direction, bool stop);

    Receiver receiver_;
    std::array<Held, 3> held_{};
    engine::Vector2 lastDirection_{0.0f};
    bool lastStop_ = true;
};
