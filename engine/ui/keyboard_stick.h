#pragma once

#include "engine/scene/component.h"
#include "engine/ui/stick_reporter.h"

namespace engine {

// Keyboard play: the arrow keys and WASD steer like the on-screen stick, reporting a unit
// screen direction (x right, y up) on every change and the last direction with `stop` set
// when all keys are let go.
class KeyboardStick final : public Cloneable<KeyboardStick> {
public:
    using MoveCallback = StickReporter::MoveCallback;

    // Only the arrows steer, leaving the letters to development keys.
    bool arrowsOnly = false;

    void SetCallback(MoveCallback callback) { reporter_.SetCallback(std::move(callback)); }
    void Update() override;
    // Keys still held when the stick goes away must not leave the pawn walking.
    void OnDisable() override { reporter_.Release(); }

private:
    StickReporter reporter_;
};

}  // namespace engine
