#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/input/input_source.h"
#include "engine/math/math.h"

namespace engine {

// Game controllers as an input source: polls SDL's controller state each frame (no SDL
// events, so it shares the event queue with nobody), opens controllers as they are plugged
// in and lets go of those that leave. The first controller still attached steers; when the
// last one goes, its stick and buttons read as released.
class SdlGamepadSource final : public InputSource {
public:
    // Null, with a logged reason, when SDL's controller subsystem cannot start.
    static std::unique_ptr<SdlGamepadSource> Create();
    ~SdlGamepadSource() override;
    SdlGamepadSource(const SdlGamepadSource&) = delete;
    SdlGamepadSource& operator=(const SdlGamepadSource&) = delete;

    void Poll(std::vector<InputEvent>& out) override;
    std::size_t OpenCount() const { return pads_.size(); }

private:
    SdlGamepadSource() = default;
    void Reconcile();

    std::vector<SDL_GameController*> pads_;
    Vector2 stick_{0.0f};
    std::array<bool, kPadButtonCount> buttons_{};
};

}  // namespace engine
