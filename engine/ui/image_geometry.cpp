#include "engine/ui/image_geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int kEllipseSegments = 64;

// A point on the outline at `angle` radians, clockwise from the top; on the rectangle the
// angle is measured in the unit square, so its corners lie at 45, 135, 225 and 315 degrees.
Vector2 Outline(const Rect& r, ImageShape shape, float angle) {
    Vector2 d{std::sin(angle), std::cos(angle)};
    if (shape == ImageShape::Rectangle)
        d /= std::max(std::abs(d.x), std::abs(d.y));
    return r.Center() + d * r.size * 0.5f;
}

// A fan around the centre from angle 0 to `end`, with points at the outline's corners.
void Fan(std::vector<RenderFrame::UiVertex>& out, const Rect& r, ImageShape shape, float end,
         const Color& color) {
    std::vector<float> angles{0.0f};
    if (shape == ImageShape::Rectangle) {
        for (int k = 0; k < 4; ++k) {
            const float corner = (2.0f * static_cast<float>(k) + 1.0f) * mathf::Pi / 4.0f;
            if (corner < end)
                angles.push_back(corner);
        }
    } else {
        const float step = 2.0f * mathf::Pi / kEllipseSegments;
        for (float a = step; a < end; a += step)
            angles.push_back(a);
    }
    angles.push_back(end);
    const RenderFrame::UiVertex centre{r.Center(), {0.0f, 0.0f}, color};
    for (std::size_t i = 1; i < angles.size(); ++i) {
        out.push_back(centre);
        out.push_back({Outline(r, shape, angles[i - 1]), {0.0f, 0.0f}, color});
        out.push_back({Outline(r, shape, angles[i]), {0.0f, 0.0f}, color});
    }
}

}  // namespace

std::vector<RenderFrame::UiVertex> BuildImageGeometry(const Rect& rect, ImageShape shape,
                                                      FillMethod fill, float fillAmount,
                                                      const Color& color) {
    std::vector<RenderFrame::UiVertex> out;
    const float amount = fill == FillMethod::None ? 1.0f : std::clamp(fillAmount, 0.0f, 1.0f);
    if (amount <= 0.0f || rect.size.x <= 0.0f || rect.size.y <= 0.0f)
        return out;
    if (fill == FillMethod::Radial || shape == ImageShape::Ellipse) {
        Rect r = rect;
        if (fill == FillMethod::Horizontal)
            r.size.x *= amount;  // an ellipse filled sideways keeps its shape squeezed
        if (fill == FillMethod::Vertical)
            r.size.y *= amount;
        const float end = fill == FillMethod::Radial ? amount * 2.0f * mathf::Pi : 2.0f * mathf::Pi;
        Fan(out, r, shape, end, color);
        return out;
    }
    Vector2 max = rect.Max();
    if (fill == FillMethod::Horizontal)
        max.x = rect.min.x + rect.size.x * amount;
    if (fill == FillMethod::Vertical)
        max.y = rect.min.y + rect.size.y * amount;
    const RenderFrame::UiVertex bl{rect.min, {0.0f, 0.0f}, color};
    const RenderFrame::UiVertex br{{max.x, rect.min.y}, {0.0f, 0.0f}, color};
    const RenderFrame::UiVertex tl{{rect.min.x, max.y}, {0.0f, 0.0f}, color};
    const RenderFrame::UiVertex tr{max, {0.0f, 0.0f}, color};
    out = {tl, bl, br, tl, br, tr};
    return out;
}

}  // namespace engine
