/*
 * Checks the triangles that BuildImageGeometry makes for an image's shape and fill. One test sums
 * the triangles' area over a table of fills and compares it with the share of the rectangle that
 * should be covered. The other two look at vertex positions, because area alone cannot tell which
 * side a fill starts from or which way it turns.
 */
#include "engine/ui/image_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;

// Half the cross product of two edges is a triangle's area. Taking the absolute value makes
// winding irrelevant, and overlapping triangles count twice, so an overlap shows up as too large a
// share. An empty list gives 0.
float Area(const std::vector<RenderFrame::UiVertex>& tris) {
    float a = 0.0f;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vector2 u = tris[i + 1].position - tris[i].position;
        const Vector2 v = tris[i + 2].position - tris[i].position;
        a += std::abs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}

// Spans x 100 to 140 and y 50 to 90, so its centre is (120, 70). With y pointing up, the top edge
// is at 90.
const Rect kRect{{100, 50}, {40, 40}};

struct FillCase {
    const char* name;
    ImageShape shape;
    FillMethod fill;
    float amount;
    float areaShare;  // of the rectangle
};

TEST(ImageGeometryTest, FilledShareOfTheArea) {
    // An ellipse covers pi/4, about 0.785, of the rectangle around it.
    const float quarterPi = mathf::Pi / 4.0f;
    const FillCase cases[] = {
        {"full rectangle", ImageShape::Rectangle, FillMethod::None, 0.3f, 1.0f},
        {"horizontal quarter", ImageShape::Rectangle, FillMethod::Horizontal, 0.25f, 0.25f},
        {"vertical 0.6", ImageShape::Rectangle, FillMethod::Vertical, 0.6f, 0.6f},
        {"radial eighth", ImageShape::Rectangle, FillMethod::Radial, 0.125f, 0.125f},
        {"radial quarter", ImageShape::Rectangle, FillMethod::Radial, 0.25f, 0.25f},
        {"radial five eighths", ImageShape::Rectangle, FillMethod::Radial, 0.625f, 0.625f},
        {"radial full", ImageShape::Rectangle, FillMethod::Radial, 1.0f, 1.0f},
        {"radial above one", ImageShape::Rectangle, FillMethod::Radial, 3.0f, 1.0f},
        {"radial nothing", ImageShape::Rectangle, FillMethod::Radial, 0.0f, 0.0f},
        {"horizontal negative", ImageShape::Rectangle, FillMethod::Horizontal, -1.0f, 0.0f},
        {"ellipse", ImageShape::Ellipse, FillMethod::None, 1.0f, quarterPi},
        {"ellipse radial half", ImageShape::Ellipse, FillMethod::Radial, 0.5f, quarterPi / 2},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto tris = BuildImageGeometry(kRect, c.shape, c.fill, c.amount, Color{1.0f});
        EXPECT_EQ(tris.size() % 3, 0u);
        // The tolerance leaves room for an ellipse approximated by straight edges: 0.005 of 1600
        // is 8 square units.
        EXPECT_NEAR(Area(tris) / (40.0f * 40.0f), c.areaShare, 0.005f);
        for (const auto& v : tris)
            EXPECT_TRUE(kRect.Contains(v.position)) << v.position.x << "," << v.position.y;
    }
}

TEST(ImageGeometryTest, RadialFillRunsClockwiseFromTheTop) {
    // A quarter ends pointing right; the filled part lies in the upper-right quadrant.
    auto tris =
        BuildImageGeometry(kRect, ImageShape::Rectangle, FillMethod::Radial, 0.25f, Color{1.0f});
    // Stops here on an empty result, since back() and tris[1] need vertices.
    ASSERT_FALSE(tris.empty());
    EXPECT_NEAR(tris.back().position.x, 140.0f, 1e-4f);
    EXPECT_NEAR(tris.back().position.y, 70.0f, 1e-4f);
    // Relies on vertex order: the second vertex opens the sweep and the last one closes it.
    EXPECT_NEAR(tris[1].position.x, 120.0f, 1e-4f);  // starts at the top middle
    EXPECT_NEAR(tris[1].position.y, 90.0f, 1e-4f);
    for (const auto& v : tris) {
        EXPECT_GE(v.position.x, 120.0f - 1e-4f);
        EXPECT_GE(v.position.y, 70.0f - 1e-4f);
    }
}

TEST(ImageGeometryTest, HorizontalFillGrowsFromTheLeftEdge) {
    auto tris =
        BuildImageGeometry(kRect, ImageShape::Rectangle, FillMethod::Horizontal, 0.5f, Color{1.0f});
    // An empty result would leave minX at 1e9 and fail below.
    float maxX = 0.0f, minX = 1e9f;
    for (const auto& v : tris) {
        maxX = std::max(maxX, v.position.x);
        minX = std::min(minX, v.position.x);
    }
    EXPECT_FLOAT_EQ(minX, 100.0f);
    EXPECT_FLOAT_EQ(maxX, 120.0f);
}

}  // namespace
