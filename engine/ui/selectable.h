#pragma once

#include "engine/input/pointer_handler.h"
#include "engine/scene/component.h"

namespace engine {

// A widget that takes the pointer. It forgets the pointer when it is switched off, so that a
// press held on it never reaches it afterwards.
class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;

    // Its own flag, every canvas group above it, and being active.
    bool IsInteractable() const;
    void OnDisable() override;

protected:
    Selectable() = default;
    Selectable(const Selectable& other) : Component(other), interactable(other.interactable) {}
};

}  // namespace engine
