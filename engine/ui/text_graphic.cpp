/*
 * Turns the string and its layout settings into a request, fetches the image from the UI system's
 * cache and emits one textured quad. Subclasses supply the runs and the tint.
 */
#include "engine/ui/text_graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/ui/text_cache.h"
#include "engine/ui/ui_mesh_builder.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {
// Column and Row rely on TextAnchor listing left, center, right within upper, middle, lower.
int Column(TextAnchor a) {
    return static_cast<int>(a) % 3;
}
int Row(TextAnchor a) {
    return static_cast<int>(a) / 3;  // 0 upper, 1 middle, 2 lower
}
}  // namespace

TextRequest TextGraphic::Request(const Rect& rect) const {
    TextRequest r;
    r.font = font;
    r.pixelSize = std::clamp(fontSize, 1, 512);
    r.runs = Runs();
    // A wrap width of 0 stands for no wrapping, so a very narrow rectangle is raised to 1.
    r.wrapWidth = horizontalOverflow == HorizontalOverflow::Wrap
                      ? std::max(1, static_cast<int>(std::floor(rect.size.x)))
                      : 0;
    r.align = static_cast<HorizontalAlign>(Column(alignment));
    return r;
}

void TextGraphic::Populate(UiMeshBuilder& out, const Rect& rect, float alpha) {
    // Reset first, so the early returns below leave no size from an earlier draw.
    drawnSize_ = {0.0f, 0.0f};
    auto* ui = App().services().Get<UiSystem>();
    TextCache* cache = ui ? ui->Texts() : nullptr;
    if (!cache || text.empty() || font.Empty())
        return;
    std::shared_ptr<const Bitmap> image = cache->Get(Request(rect));
    if (!image || image->Empty())
        return;
    const Vector2 size{static_cast<float>(image->width), static_cast<float>(image->height)};
    drawnSize_ = size;
    // Lines that do not fit are cut from the bottom (upper and middle) or the top (lower).
    float shown = size.y;
    float vTop = 0.0f;
    if (verticalOverflow == VerticalOverflow::Truncate && size.y > rect.size.y) {
        shown = std::max(0.0f, rect.size.y);
        // An image 100 high in a rectangle 60 high shows v from 0.4 to 1 when lower, and from 0 to
        // 0.6 otherwise.
        if (Row(alignment) == 2)
            vTop = (size.y - shown) / size.y;
    }
    if (shown <= 0.0f)
        return;
    const float x =
        rect.min.x + (rect.size.x - size.x) * 0.5f * static_cast<float>(Column(alignment));
    const float top =
        rect.Max().y - (rect.size.y - shown) * 0.5f * static_cast<float>(Row(alignment));
    Color shade = Tint() * tint;
    shade.a *= alpha;
    // Whole-pixel corners keep the image's pixels aligned with the screen's.
    const Vector2 min{std::round(x), std::round(top - shown)};
    out.AddQuad(min, min + Vector2{size.x, shown}, shade, image, {0.0f, vTop},
                {1.0f, vTop + shown / size.y});
}

}  // namespace engine
