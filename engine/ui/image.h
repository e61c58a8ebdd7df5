#pragma once

#include "engine/ui/graphic.h"
#include "engine/ui/image_geometry.h"

namespace engine {

// A filled rectangle or ellipse in one colour; fillAmount below 1 draws part of it (the
// cooldown overlay of a button, a progress bar).
class Image final : public Cloneable<Image, Graphic> {
public:
    ImageShape shape = ImageShape::Rectangle;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;

    void Populate(UiMeshBuilder& out, const Rect& rect, float alpha) override;
};

}  // namespace engine
