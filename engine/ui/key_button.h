#pragma once

#include <optional>

#include "engine/input/input_event.h"
#include "engine/input/key.h"
#include "engine/scene/component.h"

namespace engine {

// Presses the button on its object when the key, or the gamepad button, goes down (Space or
// the south button drops a bomb, E or the east button casts).
class KeyButton final : public Cloneable<KeyButton> {
public:
    Key key = Key::Space;
    std::optional<PadButton> padButton;
    void Update() override;
};

}  // namespace engine
