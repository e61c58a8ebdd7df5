#pragma once

#include <string>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_request.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class HorizontalOverflow { Wrap, Overflow };
enum class VerticalOverflow { Truncate, Overflow };

// What Text and RichText share: the string, its font and how it sits in the rectangle. The
// string is rasterised through the UI system's text cache; headless runs draw no glyphs.
class TextGraphic : public Graphic {
public:
    std::string text;
    Font font;
    int fontSize = 24;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;

    void Populate(UiMeshBuilder& out, const Rect& rect, float alpha) override;
    // The pixel size of the string as last drawn (zero before, or headless).
    Vector2 DrawnSize() const { return drawnSize_; }
    TextRequest Request(const Rect& rect) const;

protected:
    TextGraphic() = default;
    TextGraphic(const TextGraphic&) = default;
    virtual std::vector<TextRequest::Run> Runs() const = 0;
    // The colour the rasterised image is multiplied by.
    virtual Color Tint() const = 0;

private:
    Vector2 drawnSize_{0.0f};
};

}  // namespace engine
