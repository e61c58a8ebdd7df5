#pragma once

#include <memory>

#include "engine/render/bitmap.h"
#include "engine/ui/text_request.h"

namespace engine {

// Shapes and rasterises text (SDL2_ttf in windowed runs). Headless runs have none.
class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    // Null when the font cannot be opened or the text draws nothing; says why in the log.
    virtual std::shared_ptr<const Bitmap> Render(const TextRequest& request) = 0;
};

}  // namespace engine
