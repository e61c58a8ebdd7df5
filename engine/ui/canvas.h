#pragma once

#include "engine/scene/component.h"

namespace engine {

// A screen-space drawing surface. Canvases are drawn in ascending sorting order; a nested
// canvas shares its parent canvas's order and drawing pass unless it overrides sorting.
class Canvas final : public Cloneable<Canvas> {
public:
    bool overrideSorting = false;
    int sortingOrder = 0;

    void OnEnable() override;
    void OnDisable() override;

    // The nearest canvas above this one, or null for a root canvas.
    Canvas* ParentCanvas() const;
    bool IsRootCanvas() const { return ParentCanvas() == nullptr; }
    // Drawn in a pass of its own: a root canvas or one that overrides sorting.
    bool SortsItself() const { return overrideSorting || IsRootCanvas(); }
    int EffectiveSortingOrder() const;
};

}  // namespace engine
