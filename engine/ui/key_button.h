#pragma once

#include "engine/input/key.h"
#include "engine/scene/component.h"

namespace engine {

// Presses the button on its object when the key goes down (Space drops a bomb, E casts).
class KeyButton final : public Cloneable<KeyButton> {
public:
    Key key = Key::Space;
    void Update() override;
};

}  // namespace engine
