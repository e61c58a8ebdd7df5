#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/input/input_source.h"

namespace engine {

// Input for headless runs: events are queued for a number of frames from now (0: the next
// frame read). A key press is a key down now and a key up on the frame after.
class ScriptedInputSource final : public InputSource {
public:
    void Enqueue(InputEvent event, int framesFromNow = 0);
    void PressKey(Key key);
    // Down, then one move per step to `to`, then up, one event per frame.
    void Drag(int pointerId, Vector2 from, Vector2 to, int steps);
    void Tap(int pointerId, Vector2 at);
    void Type(std::string text) { Enqueue(InputEvent::Text(std::move(text))); }

    void Poll(std::vector<InputEvent>& out) override;
    bool Empty() const { return frames_.empty(); }

private:
    static constexpr std::size_t kMaxFramesAhead = 100000;
    std::deque<std::vector<InputEvent>> frames_;
};

}  // namespace engine
