#pragma once

#include <list>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "engine/ui/text_rasterizer.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// Shapes and rasterises with SDL2_ttf (FreeType and HarfBuzz): runs laid out left to right,
// wrapped at spaces or, for text without them (Chinese), between any two characters. Keeps
// a few opened faces; a face that cannot be opened is reported once.
class SdlTextRasterizer final : public TextRasterizer {
public:
    SdlTextRasterizer();
    ~SdlTextRasterizer() override;
    SdlTextRasterizer(const SdlTextRasterizer&) = delete;
    SdlTextRasterizer& operator=(const SdlTextRasterizer&) = delete;

    bool Ok() const { return ok_; }
    std::shared_ptr<const Bitmap> Render(const TextRequest& request) override;

private:
    struct OpenFont {
        std::string key;
        TTF_Font* font;
    };
    static constexpr std::size_t kMaxFonts = 8;
    static constexpr std::size_t kMaxTextBytes = 4096;
    TTF_Font* FontFor(const Font& font, int pixelSize);

    bool ok_ = false;
    std::list<OpenFont> fonts_;  // most recent first
    std::set<std::string> failed_;
};

}  // namespace engine
