#pragma once

#include "engine/ui/rich_text_parser.h"
#include "engine/ui/text_graphic.h"

namespace engine {

// Text with <color=#RRGGBB> and <b> markup; untagged runs take the graphic's colour. The
// colours are rasterised into the image, and the alpha fades it.
class RichText final : public Cloneable<RichText, TextGraphic> {
protected:
    std::vector<TextRequest::Run> Runs() const override {
        return ParseRichText(text, Color{color.r, color.g, color.b, 1.0f});
    }
    Color Tint() const override { return {1.0f, 1.0f, 1.0f, color.a}; }
};

}  // namespace engine
