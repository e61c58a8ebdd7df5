/*
 * Keeps a queue of per-frame event lists: Enqueue writes to the slot that many polls ahead, and
 * Poll hands over the front one, which moves the rest a frame nearer.
 */
#include "engine/input/scripted_input_source.h"

#include <algorithm>

namespace engine {

void ScriptedInputSource::Enqueue(InputEvent event, int framesFromNow) {
    auto slot = static_cast<std::size_t>(std::max(framesFromNow, 0));
    if (slot >= kMaxFramesAhead)
        return;
    // Skipped frames become empty lists, which still use up one poll each.
    if (frames_.size() <= slot)
        frames_.resize(slot + 1);
    frames_[slot].push_back(std::move(event));
}

void ScriptedInputSource::PressKey(Key key) {
    Enqueue(InputEvent::KeyDown(key), 0);
    Enqueue(InputEvent::KeyUp(key), 1);
}

void ScriptedInputSource::Drag(int pointerId, Vector2 from, Vector2 to, int steps) {
    steps = std::max(steps, 1);
    Enqueue(InputEvent::PointerDown(pointerId, from), 0);
    // With 4 steps from x = 0 to 100 the moves are at 25, 50, 75 and 100 on frames 1 to 4, and the
    // up comes on frame 5.
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        Enqueue(InputEvent::PointerMove(pointerId, vec2::Lerp(from, to, t)), i);
    }
    Enqueue(InputEvent::PointerUp(pointerId, to), steps + 1);
}

void ScriptedInputSource::Tap(int pointerId, Vector2 at) {
    Enqueue(InputEvent::PointerDown(pointerId, at), 0);
    Enqueue(InputEvent::PointerUp(pointerId, at), 1);
}

void ScriptedInputSource::Poll(std::vector<InputEvent>& out) {
    if (frames_.empty())
        return;
    for (auto& e : frames_.front())
        out.push_back(std::move(e));
    frames_.pop_front();
}

}  // namespace engine
