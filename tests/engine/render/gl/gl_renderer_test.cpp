#include "engine/render/gl/gl_renderer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/block_grid.h"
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

    // A plain-colour cube facing the light head-on: ambient plus the whole light.
    auto lit = scene;
    lit.draws = {{PrimitiveMesh::Cube, Matrix4(1.0f), {0.5f, 0.5f, 0.5f, 1}, 0, nullptr}};
    renderer.Render(lit);
    ASSERT_TRUE(renderer.ReadPixels(shot));
    {
        SCOPED_TRACE("plain lit cube");
        const Color got = At(shot, 0.5f, 0.5f);
        EXPECT_NEAR(got.r, 0.5f * (0.35f + 1.0f), 0.02f);
        EXPECT_NEAR(got.g, 0.5f * (0.35f + 1.0f), 0.02f);
        EXPECT_NEAR(got.b, 0.5f * (0.4f + 1.0f), 0.02f);
    }

    // Once nothing holds the bitmap, its upload is freed by the next frame.
    texture.reset();
    ui = {};
    scene = {};
    ui.screenSize = s;
    renderer.Render(ui);
    EXPECT_EQ(renderer.UploadedTextures(), 0u);
}

std::shared_ptr<const Bitmap> Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    auto image = std::make_shared<Bitmap>();
    image->width = w;
    image->height = h;
    for (int i = 0; i < w * h; ++i)
        image->rgba.insert(image->rgba.end(), {r, g, b, 255});
    return image;
}

void AddQuad(RenderFrame& f, Vector2 min, Vector2 max, std::shared_ptr<const Bitmap> texture,
             Color colour = {1, 1, 1, 1}) {
    const int first = static_cast<int>(f.uiVertices.size());
    f.uiVertices.insert(f.uiVertices.end(), {{{min.x, max.y}, {0, 0}, colour},
                                             {{min.x, min.y}, {0, 1}, colour},
                                             {{max.x, min.y}, {1, 1}, colour},
                                             {{min.x, max.y}, {0, 0}, colour},
                                             {{max.x, min.y}, {1, 1}, colour},
                                             {{max.x, max.y}, {1, 0}, colour}});
    f.uiBatches.push_back({std::move(texture), first, 6});
}

void ExpectColour(const Bitmap& shot, int x, int y, Color want) {
    const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
    EXPECT_NEAR(p[0] / 255.0f, want.r, 0.02f) << x << "," << y;
    EXPECT_NEAR(p[1] / 255.0f, want.g, 0.02f) << x << "," << y;
    EXPECT_NEAR(p[2] / 255.0f, want.b, 0.02f) << x << "," << y;
}

// Solid bitmaps of distinct colours.
std::vector<std::shared_ptr<const Bitmap>> Solids(int count, int side, int seed) {
    std::vector<std::shared_ptr<const Bitmap>> out;
    for (int i = 0; i < count; ++i) {
        const int k = i + seed;
        out.push_back(Solid(side, side, static_cast<std::uint8_t>(40 * (k % 6)),
                            static_cast<std::uint8_t>(250 - 13 * k),
                            static_cast<std::uint8_t>(k % 2 * 255)));
    }
    return out;
}

// The bitmaps in a grid, each filling its cell; checked up to the cells' edges, where
// filtering would pull in a neighbour of the shared page.
void DrawAndCheckGrid(GlRenderer& renderer, Vector2 s, int columns,
                      const std::vector<std::shared_ptr<const Bitmap>>& images) {
    const int rows = (static_cast<int>(images.size()) + columns - 1) / columns;
    const float cw = s.x / static_cast<float>(columns), ch = s.y / static_cast<float>(rows);
    RenderFrame f;
    f.screenSize = s;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const float x = static_cast<float>(i % columns) * cw;
        const float y = static_cast<float>(i / columns) * ch;
        AddQuad(f, {x, y}, {x + cw, y + ch}, images[i]);
    }
    renderer.Render(f);
    Bitmap shot;
    ASSERT_TRUE(renderer.ReadPixels(shot));
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "cell " << i);
        const auto& px = images[i]->rgba;
        const Color want{px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1.0f};
        const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        // The first and last pixels whose centres the cell covers; rows counted from the
        // bottom in the frame, from the top in the shot.
        const auto first = [](float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); };
        const int x0 = first(static_cast<float>(column) * cw);
        const int x1 = first(static_cast<float>(column + 1) * cw) - 1;
        const int y0 = static_cast<int>(s.y) - first(static_cast<float>(row + 1) * ch);
        const int y1 = static_cast<int>(s.y) - first(static_cast<float>(row) * ch) - 1;
        for (int x : {x0, (x0 + x1) / 2, x1})
            for (int y : {y0, (y0 + y1) / 2, y1})
                ExpectColour(shot, x, y, want);
    }
}

void DrawUiFromTheAtlas() {
    auto window = SdlWindow::Create({"gl test", 64, 64, false, false});
    ASSERT_NE(window, nullptr);
    GlRenderer renderer;
    ASSERT_TRUE(renderer.Ok());
    const Vector2 s = window->Size();

    // Two bitmaps and a plain strip are one draw, each pixel its own colour up to the edges.
    auto red = Solid(3, 2, 255, 0, 0), blue = Solid(1, 1, 0, 0, 255);
    RenderFrame f;
    f.screenSize = s;
    AddQuad(f, {0, 0}, {s.x / 2, s.y}, red);
    AddQuad(f, {s.x / 2, 0}, {s.x, s.y}, blue);
    AddQuad(f, {0, 0}, {s.x, 8}, nullptr, {0, 1, 0, 1});
    renderer.Render(f);
    EXPECT_EQ(renderer.LastStats().drawCalls, 1);
    EXPECT_EQ(renderer.UploadedTextures(), 2u);
    Bitmap shot;
    ASSERT_TRUE(renderer.ReadPixels(shot));
    const int w = static_cast<int>(s.x), h = static_cast<int>(s.y);
    for (int y : {0, h / 2, h - 9}) {
        ExpectColour(shot, 0, y, {1, 0, 0, 1});
        ExpectColour(shot, w / 2 - 1, y, {1, 0, 0, 1});
        ExpectColour(shot, w / 2, y, {0, 0, 1, 1});
        ExpectColour(shot, w - 1, y, {0, 0, 1, 1});
    }
    ExpectColour(shot, w / 4, h - 1, {0, 1, 0, 1});

    // Texture coordinates outside the bitmap repeat its edge, as a texture of its own does.
    f = {};
    f.screenSize = s;
    AddQuad(f, {0, 0}, {s.x, s.y}, Quadrants());
    for (auto& v : f.uiVertices)
        v.uv = v.uv * 3.0f - 1.0f;
    renderer.Render(f);
    ASSERT_TRUE(renderer.ReadPixels(shot));
    ExpectColour(shot, 2, 2, {1, 0, 0, 1});
    ExpectColour(shot, w - 3, h - 3, {1, 1, 1, 1});

    // More large bitmaps held at once than the page takes: the rest get textures of their
    // own. Once they are gone a new set is laid out afresh in the page.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        DrawAndCheckGrid(renderer, s, 4, Solids(12, UiAtlas::kMaxSide, round * 12));
        EXPECT_GT(renderer.LastStats().drawCalls, 1);
    }
    // Bitmaps found in the page earlier in a frame that lays it out afresh are drawn from
    // their new places.
    auto kept = Solids(4, UiAtlas::kMaxSide, 30);
    {
        auto full = kept;
        for (const auto& b : Solids(5, UiAtlas::kMaxSide, 40))
            full.push_back(b);
        DrawAndCheckGrid(renderer, s, 3, full);
        EXPECT_EQ(renderer.LastStats().drawCalls, 1);
    }
    for (const auto& b : Solids(5, UiAtlas::kMaxSide, 50))
        kept.push_back(b);
    DrawAndCheckGrid(renderer, s, 3, kept);
    EXPECT_EQ(renderer.LastStats().drawCalls, 1);
    DrawAndCheckGrid(renderer, s, 4, Solids(16, 8, 60));
}

// Pixels of the two shots that differ by more than rounding in any channel.
int DifferingPixels(const Bitmap& a, const Bitmap& b) {
    int differing = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        for (std::size_t k = 0; k < 3; ++k) {
            if (std::abs(int{a.rgba[i + k]} - int{b.rgba[i + k]}) > 2) {
                ++differing;
                break;
            }
        }
    }
    return differing;
}

// Blocks drawn by a grid look as the same boxes drawn one cube each: from above at the game
// camera's angle, close enough that the gaps between neighbours are pixels wide.
void DrawBlocksAsTheirCubesLook() {
    auto window = SdlWindow::Create({"gl blocks", 320, 240, false, false});
    ASSERT_NE(window, nullptr);
    GlRenderer renderer;
    ASSERT_TRUE(renderer.Ok());
    Camera camera;
    camera.fieldOfView = 50.0f;
    RenderFrame frame;
    frame.screenSize = window->Size();
    frame.hasCamera = true;
    frame.view = glm::inverse(TRS({1.5f, 4.0f, -0.6f}, quat::Euler(65, 0, 0), vec3::One));
    frame.projection = camera.ProjectionMatrix(frame.screenSize);
    const Vector3 sun = quat::Euler(55, 35, 0) * Vector3{0, 0, 1};
    frame.lights.push_back({true, {0, 0, 0}, sun, {1, 0.97f, 0.9f, 1}, 0.85f, 0.0f});
    const Matrix4 ground = TRS({1.5f, 0, 1.5f}, quat::Euler(0, 0, 0), vec3::One);
    const std::vector<std::pair<int, int>> cells = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 2}};

    // A body 0.98 across with a plate on top, as the arena's blocks; and plain unit blocks.
    const Color body{0.72f, 0.45f, 0.22f, 1}, cap{0.85f, 0.6f, 0.32f, 1};
    // Triangles: the ground's two and those of the faces that can be seen: the capped blocks'
    // ten each; the unit blocks' 19 faces, merged where they meet into three tops and ten sides.
    const struct {
        const char* name;
        BlockGrid::Style style;
        long long triangles;
    } cases[] = {
        {"capped",
         {{{0.01f, 0, 0.01f}, {0.99f, 1, 0.99f}, body},
          {{0.108f, 0.98f, 0.108f}, {0.892f, 1.02f, 0.892f}, cap}},
         2 + 5 * 20},
        {"unit", {{{0, 0, 0}, {1, 1, 1}, body}}, 2 + 13 * 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RenderFrame cubes = frame;
        cubes.draws.push_back({PrimitiveMesh::Plane, ground, {0.36f, 0.58f, 0.32f, 1}, 0, nullptr});
        for (const auto& [x, z] : cells) {
            for (const auto& box : c.style) {
                const Vector3 centre = (box.min + box.max) * 0.5f + Vector3(x, 0, z);
                cubes.draws.push_back({PrimitiveMesh::Cube,
                                       TRS(centre, quat::Euler(0, 0, 0), box.max - box.min),
                                       box.color, 0, nullptr});
            }
        }
        renderer.Render(cubes);
        Bitmap expected;
        ASSERT_TRUE(renderer.ReadPixels(expected));

        auto grid = std::make_unique<BlockGrid>();
        const int style = grid->StyleId(c.style);
        for (const auto& [x, z] : cells)
            grid->Set(x, z, style);
        RenderFrame built = frame;
        built.draws.push_back(cubes.draws[0]);
        for (const auto& mesh : grid->Meshes())
            built.meshes.push_back({mesh, Matrix4(1.0f)});
        renderer.Render(built);
        Bitmap shot;
        ASSERT_TRUE(renderer.ReadPixels(shot));
        EXPECT_LE(DifferingPixels(expected, shot), 8);
        EXPECT_EQ(renderer.LastStats().drawCalls, 2);  // the ground and one chunk
        EXPECT_EQ(renderer.LastStats().triangles, c.triangles);

        // Out of view the chunk is culled; once no one holds it, its upload is freed.
        RenderFrame behind = built;
        behind.meshes[0].world = TRS({0, 0, -50}, quat::Euler(0, 0, 0), vec3::One);
        renderer.Render(behind);
        EXPECT_EQ(renderer.LastStats().drawCalls, 1);
        EXPECT_EQ(renderer.LastStats().culled, 1);
        EXPECT_EQ(renderer.UploadedMeshes(), 1u);
        grid.reset();
        built = behind = {};
        renderer.Render(frame);
        EXPECT_EQ(renderer.UploadedMeshes(), 0u);
    }
}

// The checks run in a child on a virtual X server with Mesa's software GL, so that the test
// needs no display of its own.
TEST(GlRendererTest, DrawsTexturedUiQuadsAndMeshesAndFreesDeadTextures) {
    if (std::getenv(kChildFlag)) {
        DrawTexturedUiAndMeshes();
        DrawUiFromTheAtlas();
        DrawBlocksAsTheirCubesLook();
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
