#include "engine/render/gl/gl_renderer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/camera.h"
#include "tests/support/virtual_display.h"

namespace {

using namespace engine;

constexpr const char* kChildFlag = "BLASTGRID_GL_TEST_CHILD";

// Top-left red, top-right green, bottom-left blue, bottom-right white.
std::shared_ptr<const Bitmap> Quadrants() {
    auto b = std::make_shared<Bitmap>();
    b->width = b->height = 2;
    b->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return b;
}

// The colour at a fraction of the frame read back, measured from the top-left.
Color At(const Bitmap& shot, float fx, float fy) {
    const int x = static_cast<int>(fx * static_cast<float>(shot.width));
    const int y = static_cast<int>(fy * static_cast<float>(shot.height));
    const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
}

void ExpectQuadrants(const Bitmap& shot) {
    const struct {
        const char* name;
        float fx, fy;
        Color colour;
    } cases[] = {
        {"top-left", 0.25f, 0.25f, {1, 0, 0, 1}},
        {"top-right", 0.75f, 0.25f, {0, 1, 0, 1}},
        {"bottom-left", 0.25f, 0.75f, {0, 0, 1, 1}},
        {"bottom-right", 0.75f, 0.75f, {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Color got = At(shot, c.fx, c.fy);
        EXPECT_NEAR(got.r, c.colour.r, 0.1f);
        EXPECT_NEAR(got.g, c.colour.g, 0.1f);
        EXPECT_NEAR(got.b, c.colour.b, 0.1f);
    }
}

// What the child process checks on its virtual display.
void DrawTexturedUiAndMeshes() {
    auto window = SdlWindow::Create({"gl test", 64, 64, false, false});
    ASSERT_NE(window, nullptr);
    GlRenderer renderer;
    ASSERT_TRUE(renderer.Ok());
    auto texture = Quadrants();

    // A UI quad over the whole screen samples the texture upright.
    RenderFrame ui;
    ui.screenSize = window->Size();
    const Vector2 s = ui.screenSize;
    const Color white{1, 1, 1, 1};
    ui.uiVertices = {{{0, s.y}, {0, 0}, white}, {{0, 0}, {0, 1}, white},
                     {{s.x, 0}, {1, 1}, white}, {{0, s.y}, {0, 0}, white},
                     {{s.x, 0}, {1, 1}, white}, {{s.x, s.y}, {1, 0}, white}};
    ui.uiBatches = {{texture, 0, 6}};
    renderer.Render(ui);
    Bitmap shot;
    ASSERT_TRUE(renderer.ReadPixels(shot));
    {
        SCOPED_TRACE("ui");
        ExpectQuadrants(shot);
    }

    // A textured quad mesh that fills an orthographic view, lit head-on; untextured cubes
    // behind it stay one instanced draw, the textured meshes one more.
    Camera camera;
    camera.orthographic = true;
    camera.orthographicSize = 0.5f;
    RenderFrame scene;
    scene.screenSize = s;
    scene.hasCamera = true;
    scene.view = glm::inverse(TRS({0, 0, -2}, quat::Euler(0, 0, 0), vec3::One));
    scene.projection = camera.ProjectionMatrix(s);
    scene.lights.push_back({true, {0, 0, 0}, {0, 0, 1}, white, 1.0f, 0.0f});
    scene.draws.push_back({PrimitiveMesh::Quad, Matrix4(1.0f), white, 0, texture});
    scene.draws.push_back({PrimitiveMesh::Quad, TRS({0, 0, 0.5f}, quat::Euler(0, 0, 0), vec3::One),
                           white, 0, texture});
    for (float z : {1.0f, 2.0f, 3.0f})
        scene.draws.push_back({PrimitiveMesh::Cube,
                               TRS({0, 0, z}, quat::Euler(0, 0, 0), vec3::One),
                               {1, 1, 0, 1},
                               0,
                               nullptr});
    renderer.Render(scene);
    ASSERT_TRUE(renderer.ReadPixels(shot));
    {
        SCOPED_TRACE("mesh");
        ExpectQuadrants(shot);
    }
    EXPECT_EQ(renderer.LastStats().drawCalls, 2);
    EXPECT_EQ(renderer.UploadedTextures(), 1u);

    // Once nothing holds the bitmap, its upload is freed by the next frame.
    texture.reset();
    ui = {};
    scene = {};
    ui.screenSize = s;
    renderer.Render(ui);
    EXPECT_EQ(renderer.UploadedTextures(), 0u);
}

// The checks run in a child on a virtual X server with Mesa's software GL, so that the test
// needs no display of its own.
TEST(GlRendererTest, DrawsTexturedUiQuadsAndMeshesAndFreesDeadTextures) {
    if (std::getenv(kChildFlag)) {
        DrawTexturedUiAndMeshes();
        return;
    }
    if (!VirtualDisplay::Available())
        GTEST_SKIP() << VirtualDisplay::kMissing;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = VirtualDisplay::Command(std::string(kChildFlag) + "=1 ", 640, 480,
                                                        self, "--gtest_filter=GlRendererTest.*");
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
}

}  // namespace
