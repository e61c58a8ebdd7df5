#pragma once

#include <vector>

#include "engine/render/render_frame.h"
#include "engine/ui/rect.h"

namespace engine {

enum class ImageShape { Rectangle, Ellipse };
// Horizontal fills from the left, Vertical from the bottom, Radial clockwise from the top
// (a cooldown overlay).
enum class FillMethod { None, Horizontal, Vertical, Radial };

// Triangles covering `rect` (or the ellipse inside it) up to `fillAmount` (clamped to 0..1).
std::vector<RenderFrame::UiVertex> BuildImageGeometry(const Rect& rect, ImageShape shape,
                                                      FillMethod fill, float fillAmount,
                                                      const Color& color);

}  // namespace engine
