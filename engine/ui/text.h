#pragma once

#include "engine/ui/text_graphic.h"

namespace engine {

// Plain text in one colour; the image is rasterised in white and tinted, so a colour change
// or a fade reuses the cached string.
class Text final : public Cloneable<Text, TextGraphic> {
protected:
    std::vector<TextRequest::Run> Runs() const override { return {{text, Color{1.0f}, false}}; }
    Color Tint() const override { return color; }
};

}  // namespace engine
