#pragma once

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/ui/rect.h"

namespace engine {

class UiMeshBuilder;

// Base of everything a canvas draws. A graphic that is a raycast target catches the pointer
// for the handler on its object or above it.
class Graphic : public Component {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;
    // Multiplies `color`; a button's press and disabled states tint their graphic this way
    // so that the graphic's own colour stays the game's.
    Color tint{1.0f, 1.0f, 1.0f, 1.0f};

    // Appends this graphic's triangles for its rectangle; `alpha` is the canvas groups'.
    virtual void Populate(UiMeshBuilder& out, const Rect& rect, float alpha) = 0;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
};

}  // namespace engine
