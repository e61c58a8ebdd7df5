#pragma once

#include <memory>

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image_geometry.h"

namespace engine {

// A filled rectangle or ellipse in one colour; fillAmount below 1 draws part of it (the
// cooldown overlay of a button, a progress bar). With an override sprite the same shape shows
// the sprite's region stretched over the rectangle, multiplied by the colour.
class Image final : public Cloneable<Image, Graphic> {
public:
    ImageShape shape = ImageShape::Rectangle;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1.0f;
    std::shared_ptr<const Sprite> overrideSprite;  // set at run time, not in layouts

    void Populate(UiMeshBuilder& out, const Rect& rect, float alpha) override;
};

}  // namespace engine
