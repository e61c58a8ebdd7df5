/*
 * Checks what the render system gathers from a scene into the frame it hands to the renderer, and
 * how the camera maps points to the screen and back. The fixture wires an application to a null
 * renderer and an 800 x 600 null window, so a tick yields a frame that can be read without a
 * display. Tests build objects, tick, read the last frame, then change the scene and tick again,
 * because a change shows only in a frame made after it.
 */
#include <gtest/gtest.h>

#include "engine/render/block_grid.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null_renderer.h"
#include "engine/render/null_window.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"

namespace {

using namespace engine;

class RenderTest : public ::testing::Test {
protected:
    // Declaration order matters: the render system is constructed from the three members above it,
    // and the scene from the application, and they are torn down in reverse.
    Application app;
    NullRenderer renderer;
    NullWindow window{{800.0f, 600.0f}};
    RenderSystem render{app, renderer, window};
    Scene scene{app};
};

TEST_F(RenderTest, DrawsEnabledRenderersOfActiveObjectsThroughTheMainCamera) {
    GameObject& cam = scene.CreateGameObject("Camera");
    // The greater depth wins: this camera at 1 is expected as the main one over the other at -1.
    cam.AddComponent<Camera>().depth = 1.0f;
    GameObject& other = scene.CreateGameObject("Other camera");
    other.AddComponent<Camera>().depth = -1.0f;
    scene.CreateGameObject("Sun").AddComponent<Light>();
    GameObject& block = scene.CreateGameObject("Block");
    block.GetTransform().SetPosition({3, 0, 4});
    auto& r = block.AddComponent<MeshRenderer>();
    r.color = {1, 0, 0, 1};
    GameObject& hidden = scene.CreateGameObject("Hidden");
    hidden.AddComponent<MeshRenderer>();
    hidden.SetActive(false);

    app.Tick();
    const RenderFrame& f = renderer.LastFrame();
    EXPECT_TRUE(f.hasCamera);
    EXPECT_EQ(render.MainCamera(), cam.GetComponent<Camera>());
    ASSERT_EQ(f.draws.size(), 1u);
    // The fourth column of a world matrix holds its translation.
    EXPECT_EQ(Vector3(f.draws[0].world[3]), Vector3(3, 0, 4));
    EXPECT_EQ(f.draws[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(f.lights.size(), 1u);
    EXPECT_EQ(f.screenSize, Vector2(800, 600));
    EXPECT_EQ(window.PresentedFrames(), 1);

    r.SetEnabled(false);
    app.Tick();
    EXPECT_TRUE(renderer.LastFrame().draws.empty());
    scene.Destroy(cam);
    // Both cameras have to go, as the remaining one could otherwise serve as the main camera and
    // the frame would still have one.
    scene.Destroy(other);
    app.Tick();
    app.Tick();
    EXPECT_FALSE(renderer.LastFrame().hasCamera);
}

TEST_F(RenderTest, EnabledBlockGridsHandTheirChunksOverPlacedByTheirObject) {
    GameObject& floor = scene.CreateGameObject("Floor");
    floor.GetTransform().SetPosition({3, 0, 4});
    auto& grid = floor.AddComponent<BlockGrid>();
    const int style = grid.StyleId({{{0, 0, 0}, {1, 1, 1}, {1, 0, 0, 1}}});
    ASSERT_TRUE(grid.Set(0, 0, style));
    // Cell 20 is far enough from cell 0 to fall in a different chunk, which is why two meshes are
    // expected below.
    ASSERT_TRUE(grid.Set(20, 0, style));
    app.Tick();
    const auto& meshes = renderer.LastFrame().meshes;
    ASSERT_EQ(meshes.size(), 2u);
    for (const auto& m : meshes) {
        // Both chunks carry the object's own position, 3, 0, 4, so a chunk's place within the grid
        // has to be in its vertices and not in its matrix.
        EXPECT_EQ(Vector3(m.world[3]), Vector3(3, 0, 4));
        EXPECT_FALSE(m.mesh->indices.empty());
    }
    EXPECT_TRUE(renderer.LastFrame().draws.empty());

    grid.SetEnabled(false);
    app.Tick();
    EXPECT_TRUE(renderer.LastFrame().meshes.empty());
}

TEST_F(RenderTest, MaterialMainTexReachesTheDrawAndClonesShareTheMaterial) {
    Bitmap pixels;
    pixels.width = pixels.height = 1;
    pixels.rgba = {9, 8, 7, 255};
    auto texture = std::make_shared<const Texture>(pixels);
    GameObject& plain = scene.CreateGameObject("Plain");
    plain.AddComponent<MeshRenderer>();
    GameObject& crate = scene.CreateGameObject("Crate");
    auto& r = crate.AddComponent<MeshRenderer>();
    r.material = std::make_shared<Material>();
    r.material->SetTexture("_BumpMap", texture);  // kept, but not drawn
    app.Tick();
    ASSERT_EQ(renderer.LastFrame().draws.size(), 2u);
    // Draws come in the order the renderers were created: 0 is the plain object, 1 the crate and,
    // after cloning, 2 the copy.
    EXPECT_EQ(renderer.LastFrame().draws[1].texture, nullptr);

    r.material->SetTexture(Material::kMainTex, texture);
    GameObject& copy = scene.Instantiate(crate);
    app.Tick();
    const auto& draws = renderer.LastFrame().draws;
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].texture, nullptr);
    // The draw holds the very bitmap the texture owns, compared by pointer, so crate and copy
    // share one set of pixels.
    EXPECT_EQ(draws[1].texture, texture->Pixels());
    EXPECT_EQ(draws[2].texture, texture->Pixels());
    EXPECT_EQ(copy.GetComponent<MeshRenderer>()->material, r.material);
    EXPECT_EQ(r.material->GetTexture("_BumpMap"), texture);

    // Setting null clears the entry; the renderer keeps its material but draws without a texture
    // from the next frame on.
    r.material->SetTexture(Material::kMainTex, nullptr);
    EXPECT_EQ(r.material->GetTexture(Material::kMainTex), nullptr);
    app.Tick();
    EXPECT_EQ(renderer.LastFrame().draws[1].texture, nullptr);
}

TEST_F(RenderTest, CameraProjectsLeftHandedWithPlusXOnTheRight) {
    GameObject& obj = scene.CreateGameObject("Camera");
    Camera& cam = obj.AddComponent<Camera>();
    const Vector2 screen{800, 600};
    struct Case {
        const char* name;
        Vector3 world;
        // Whether the point lands strictly right of x 400 and strictly above y 300, the middle of
        // the screen; a point on the axis counts as neither.
        bool right, up;
    };
    const Case cases[] = {
        {"+x is right", {1, 0, 5}, true, false},
        {"+y is up", {0, 1, 5}, false, true},
        {"-x is left", {-1, -1, 5}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 s = cam.WorldToScreenPoint(c.world, screen);
        EXPECT_EQ(s.x > 400, c.right);
        EXPECT_EQ(s.y > 300, c.up);
        // The z of a screen point is the distance along the view direction in world units, not a
        // normalised depth: the camera is at its default pose, so world z 5 comes back as 5.
        EXPECT_NEAR(s.z, 5.0f, 1e-4f);
    }
    Vector3 centre = cam.WorldToScreenPoint({0, 0, 10}, screen);
    EXPECT_NEAR(centre.x, 400.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3f);

    // A camera high above the ground looking down, as the game's follow camera does.
    obj.GetTransform().SetPosition({2, 10, -3});
    obj.GetTransform().SetEulerAngles({60, 0, 0});
    // Going to the screen and back must return the starting point in both projections. The depth
    // in s.z is what lets a two-dimensional screen position be turned back into one world point,
    // so it is passed on unchanged.
    for (bool ortho : {false, true}) {
        cam.orthographic = ortho;
        Vector3 world{4, 0, 1};
        Vector3 s = cam.WorldToScreenPoint(world, screen);
        Vector3 back = cam.ScreenToWorldPoint(s, screen);
        EXPECT_NEAR(back.x, world.x, 1e-3f);
        EXPECT_NEAR(back.y, world.y, 1e-3f);
        EXPECT_NEAR(back.z, world.z, 1e-3f);
    }
}

}  // namespace
