#pragma once

#include <vector>

#include "engine/input/input_event.h"

namespace engine {

// Where a frame's input comes from: the SDL window, or a script in headless runs.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends the events that arrived since the previous call.
    virtual void Poll(std::vector<InputEvent>& out) = 0;
};

}  // namespace engine
