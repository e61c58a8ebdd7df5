#pragma once

#include "engine/scene/component.h"

namespace engine {

// Fades and locks a whole subtree of widgets: alphas multiply down the hierarchy, and one
// group that is not interactable makes every selectable below it ignore the pointer.
class CanvasGroup final : public Cloneable<CanvasGroup> {
public:
    float alpha = 1.0f;
    bool interactable = true;
    // False lets the pointer pass through the subtree to what lies below.
    bool blocksRaycasts = true;

    // Products over this object and its parents.
    static float AlphaAt(const GameObject& object);
    static bool InteractableAt(const GameObject& object);
};

}  // namespace engine
