/*
 * Runs particle systems through a whole application frame and inspects the draws that reach the
 * null renderer. The fixture places a tilted camera and builds stopped effects with a fixed burst;
 * a test then plays them, runs frames and reads the last frame. One test compares each draw with
 * the particle it stands for, the other checks that nothing is drawn for inactive systems or
 * without a camera.
 */
#include "engine/render/particles/particle_billboards.h"

#include <gtest/gtest.h>

#include "engine/particles/particle_system.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/null_window.h"
#include "engine/render/render_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"

namespace {

using namespace engine;

class ParticleBillboardsTest : public ::testing::Test {
protected:
    ParticleBillboardsTest() {
        GameObject& cam = scene.CreateGameObject("Camera");
        cam.GetTransform().SetPosition({0, 30, -14});
        cam.GetTransform().SetEulerAngles({65, 0, 0});
        cam.AddComponent<Camera>();
    }
    ParticleSystem& Effect(const char* name) {
        GameObject& o = scene.CreateGameObject(name);
        auto& ps = o.AddComponent<ParticleSystem>();
        ps.Main().burst = 5;
        // With no steady emission the burst is the only source, so the number of draws is exactly
        // five; the long lifetime below keeps them alive while the frames run.
        ps.Main().emissionRate = 0.0f;
        ps.Main().startSize = 0.5f;
        ps.Main().startColor = {1, 0.5f, 0, 1};
        ps.Main().fadeOut = false;
        ps.Main().startLifetime = 10.0f;
        ps.Stop(true);  // it started on enable, before these settings
        return ps;
    }
    // Members are built in this order and destroyed in reverse: the render system is constructed
    // from the application, renderer and window, and the billboards from the render system and
    // scene, so each must come after what it is given.
    Application app;
    NullRenderer renderer;
    NullWindow window;
    RenderSystem render{app, renderer, window};
    Scene scene{app};
    ParticleBillboards billboards{render, scene};
};

TEST_F(ParticleBillboardsTest, LivingParticlesFaceTheCameraAtTheirSize) {
    ParticleSystem& ps = Effect("Sparks");
    ps.Play();
    app.RunFrames(2);
    const RenderFrame& f = renderer.LastFrame();
    ASSERT_EQ(f.draws.size(), ps.Particles().size());
    ASSERT_EQ(f.draws.size(), 5u);
    const Vector3 forward = quat::Euler(65, 0, 0) * vec3::Forward;
    for (std::size_t i = 0; i < f.draws.size(); ++i) {
        const auto& d = f.draws[i];
        EXPECT_EQ(d.mesh, PrimitiveMesh::Quad);
        EXPECT_EQ(d.color, Color(1, 0.5f, 0, 1));
        // The world matrix is read by columns: the length of the first is the quad's width, the
        // third is its facing direction and the fourth its position. The draws are expected in the
        // order of the particles, since both are indexed by i.
        EXPECT_NEAR(glm::length(Vector3(d.world[0])), 0.5f, 1e-5f);
        EXPECT_NEAR(glm::dot(glm::normalize(Vector3(d.world[2])), forward), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(Vector3(d.world[3]), ps.Particles()[i].position), 0.0f, 1e-5f);
    }
}

TEST_F(ParticleBillboardsTest, InactiveSystemsAndFramesWithoutCameraDrawNothing) {
    ParticleSystem& a = Effect("Hidden");
    a.Play();
    ParticleSystem& b = Effect("Off");
    b.Play();
    app.RunFrames(1);
    // Two ways to be inactive: one effect has its object switched off, the other only its
    // component.
    a.GetGameObject().SetActive(false);
    b.SetEnabled(false);
    app.RunFrames(1);
    EXPECT_TRUE(renderer.LastFrame().draws.empty());

    b.SetEnabled(true);
    // Playing again gives the enabled effect something to show, so the empty frame below comes
    // from the missing camera and not from a lack of particles.
    b.Play();
    scene.Destroy(*scene.Find("Camera"));
    app.RunFrames(2);
    EXPECT_TRUE(renderer.LastFrame().draws.empty());
}

}  // namespace
