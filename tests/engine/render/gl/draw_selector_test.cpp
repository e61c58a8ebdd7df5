/*
 * Checks the two decisions made before a mesh is drawn: whether it is on screen, and whether it is
 * small enough there for the low detail mesh. FrameFrom turns a camera pose into the view and
 * projection matrices from which a DrawSelector is built together with the pixel limit kLowBelow.
 * The first test compares measured heights with exact geometry, and the second runs whole objects
 * through Select under variations of the game camera.
 */
#include "engine/render/gl/draw_selector.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/gl/primitive_geometry.h"

namespace {

using namespace engine;

constexpr float kLowBelow = 26.0f;

// The view matrix is the inverse of the camera's placement in the world. The euler angles are in
// degrees, and the screen size also shapes the projection through its aspect ratio.
RenderFrame FrameFrom(const Vector3& eye, const Vector3& euler, const Camera& camera,
                      const Vector2& screen) {
    RenderFrame frame;
    frame.hasCamera = true;
    frame.screenSize = screen;
    frame.view = glm::inverse(TRS(eye, quat::Euler(euler), vec3::One));
    frame.projection = camera.ProjectionMatrix(screen);
    return frame;
}

// Only the sign of pixels matters: 0 has the result compared with TrueHeight, and a negative value
// expects infinity.
struct SizeCase {
    const char* name;
    float fov;  // 0: orthographic, 5 high
    Vector2 screen;
    float distance;
    float radius;
    float pixels;  // -1: too close to measure
};

// A sphere straight ahead: its outline's true height on screen, from the cone of sight lines
// that graze it (an orthographic view shows it at its size).
float TrueHeight(const SizeCase& c) {
    // The 10 is twice the orthographicSize of 5 set in the test. A radius of 0.5 on a 720 high
    // screen gives 72 pixels at any distance.
    if (c.fov == 0.0f)
        return 2.0f * c.radius / 10.0f * c.screen.y;
    // Needs the distance to exceed the radius, as asin has no result above 1. For radius 0.5 at
    // distance 10 and 60 degrees, the tangent ratio is about 0.0867, or 62 pixels of 720.
    const float halfAngle = std::asin(c.radius / c.distance);
    return std::tan(halfAngle) / std::tan(c.fov * mathf::Deg2Rad * 0.5f) * c.screen.y;
}

TEST(DrawSelectorTest, MeasuresTheHeightOfASphereOnScreen) {
    const SizeCase cases[] = {
        {"60 degrees, 720 high, 10 away", 60, {1280, 720}, 10, 0.5f, 0},
        {"60 degrees, 720 high, 40 away", 60, {1280, 720}, 40, 0.5f, 0},
        {"zoomed to 20 degrees", 20, {1280, 720}, 40, 0.5f, 0},
        {"1440 high", 60, {2560, 1440}, 40, 0.5f, 0},
        {"wide and short window", 60, {1920, 400}, 40, 0.5f, 0},
        {"large sphere", 60, {1280, 720}, 40, 5.0f, 0},
        {"orthographic, near", 0, {1280, 720}, 3, 0.5f, 0},
        {"orthographic, far", 0, {1280, 720}, 300, 0.5f, 0},
        {"reaching the eye", 60, {1280, 720}, 0.4f, 0.5f, -1},
        {"behind the eye", 60, {1280, 720}, -10, 0.5f, -1},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera;
        camera.orthographic = c.fov == 0.0f;
        camera.orthographicSize = 5.0f;
        camera.fieldOfView = c.fov;
        const DrawSelector selector(FrameFrom({0, 0, 0}, {0, 0, 0}, camera, c.screen), kLowBelow);
        const float got = selector.PixelsAcross({0, 0, c.distance}, c.radius);
        // Handled before TrueHeight is called, whose cone does not exist when the eye is inside
        // the sphere or past it. Infinity is never below a pixel limit.
        if (c.pixels < 0.0f) {
            EXPECT_TRUE(std::isinf(got)) << got;
            continue;
        }
        const float want = TrueHeight(c);
        EXPECT_NEAR(got, want, want * 0.02f);
    }
}

struct Part {
    PrimitiveMesh mesh;
    Vector3 position;
    float scale;
};

// The camera's z is not listed because the test derives it from the height.
struct View {
    float cameraHeight;
    float fov;
    Vector2 screen;
};

// Culled cases expect low to be false as well, so a hidden object never asks for the low mesh.
struct PickCase {
    const char* name;
    Part part;
    View view;
    bool visible;
    bool low;
};

// The game camera looks down at 65 degrees from 30 above, 14 behind the pawn it follows.
TEST(DrawSelectorTest, CullsWhatIsOffScreenAndPicksDetailBySizeOnScreen) {
    // The body is 0.75 wide and about 32.6 away, so it covers 0.375 / 32.6 / tan(30) * 720, about
    // 14 pixels, and falls under the limit of 26. Doubling the screen height gives about 29 and
    // full detail.
    const View game{30, 60, {1280, 720}};
    const Part body{PrimitiveMesh::Capsule, {0, 0.5f, 0}, 0.75f};
    const auto bodyAtX = [&](float x) { return Part{body.mesh, {x, 0.5f, 0}, body.scale}; };
    const PickCase cases[] = {
        {"pawn body in the game view", body, game, true, true},
        {"head at the far edge", {PrimitiveMesh::Sphere, {0, 1.2f, 20}, 0.62f}, game, true, true},
        {"band", {PrimitiveMesh::Cylinder, {0, 1.36f, 0}, 0.64f}, game, true, true},
        {"body, camera zoomed in", body, {30, 20, {1280, 720}}, true, false},
        {"body, camera lowered", body, {12, 60, {1280, 720}}, true, false},
        {"body at 1440 high", body, {30, 60, {2560, 1440}}, true, false},
        {"a big sphere far away", {PrimitiveMesh::Sphere, {0, 0, 20}, 4.0f}, game, true, false},
        {"a cube has one detail", {PrimitiveMesh::Cube, {0, 0, 20}, 0.1f}, game, true, false},
        {"pawn off the right edge", bodyAtX(40), game, false, false},
        {"pawn off the left edge", bodyAtX(-40), game, false, false},
        {"under the camera", {PrimitiveMesh::Sphere, {0, 1.2f, -40}, 0.62f}, game, false, false},
        // The left edge of the view passes x = -33.5 at the body's depth.
        {"pawn straddling the left edge", bodyAtX(-34.0f), game, true, true},
        {"pawn just past the left edge", bodyAtX(-35.0f), game, false, false},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera;
        camera.fieldOfView = c.view.fov;
        const float h = c.view.cameraHeight;
        // Scaling z with the height keeps the 65 degree view aimed at the origin: a height of 30
        // gives z = -14, and 12 gives -5.6.
        const DrawSelector selector(
            FrameFrom({0, h, -h * 14.0f / 30.0f}, {65, 0, 0}, camera, c.view.screen), kLowBelow);
        const Part& p = c.part;
        const Matrix4 world = TRS(p.position, quat::Euler(0, 0, 0), Vector3(p.scale));
        // The radius is that of the unscaled mesh, while the part's scale travels in the world
        // matrix. Multiplying it in here too would count the scale twice.
        const auto choice = selector.Select(p.mesh, world, PrimitiveGeometry::Build(p.mesh).radius);
        EXPECT_EQ(choice.visible, c.visible);
        EXPECT_EQ(choice.low, c.low);
    }
}

}  // namespace
