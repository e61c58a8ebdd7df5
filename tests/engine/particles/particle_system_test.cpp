/*
 * Runs a ParticleSystem on a scene object and checks when it emits, when it counts as playing and
 * when its particles are gone. Make builds an effect with short, fixed timings, and the tests
 * advance the Application past chosen moments of that timeline. The last test fills the same main
 * module through the setters of the component registry.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/asset/component_registry.h"
#include "engine/asset/field_reader.h"
#include "engine/core/application.h"
#include "engine/particles/particle_components.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystem& Make(bool looping, bool playOnAwake = true) {
        GameObject& go = scene.CreateGameObject("Effect");
        go.GetTransform().SetPosition({1, 2, 3});
        // The object is inactive while the component is added and set up, so that the activation
        // at the end, which may start playing, already sees these values.
        go.SetActive(false);
        auto& ps = go.AddComponent<ParticleSystem>();
        ps.Main().duration = 0.5f;
        ps.Main().looping = looping;
        ps.Main().playOnAwake = playOnAwake;
        ps.Main().startLifetime = 0.3f;
        ps.Main().emissionRate = 20.0f;
        ps.Main().burst = 5;
        go.SetActive(true);
        return ps;
    }

    Application app;
    Scene scene{app};
};

TEST_F(ParticleSystemTest, OneShotEmitsForItsDurationThenStopsWhenTheLastParticleDies) {
    ParticleSystem& ps = Make(false);
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_EQ(ps.Particles().size(), 5u);  // the burst
    for (const Particle& p : ps.Particles())
        EXPECT_EQ(p.position, Vector3(1, 2, 3));
    app.RunSeconds(0.25);
    EXPECT_TRUE(ps.IsEmitting());
    // The rate alone owes 0.25 * 20 = 5 particles by now; asking for 4 leaves room for frame
    // timing.
    EXPECT_GE(ps.Particles().size(), 4u);
    app.RunSeconds(0.3);
    EXPECT_FALSE(ps.IsEmitting());
    EXPECT_TRUE(ps.IsPlaying());  // particles still alive
    // The total is now 0.9 seconds, past the duration of 0.5 plus the lifetime of 0.3 of the last
    // particle.
    app.RunSeconds(0.35);
    EXPECT_TRUE(ps.Particles().empty());
    EXPECT_FALSE(ps.IsPlaying());
}

TEST_F(ParticleSystemTest, LoopingKeepsPlayingUntilStopped) {
    ParticleSystem& ps = Make(true);
    app.RunSeconds(2.0);
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsEmitting());
    EXPECT_FALSE(ps.Particles().empty());
    EXPECT_LE(ps.Particles().size(), 100u);
    ps.Stop();
    // After Stop the system no longer counts as playing, even with particles alive. A one-shot
    // that runs out by itself plays on until the last one dies.
    EXPECT_FALSE(ps.IsPlaying());
    const auto alive = ps.Particles().size();
    app.RunFrames(1);
    EXPECT_LE(ps.Particles().size(), alive);  // no new ones
    // Stopped particles still age: 0.4 seconds outlasts the lifetime of 0.3.
    app.RunSeconds(0.4);
    EXPECT_TRUE(ps.Particles().empty());
}

TEST_F(ParticleSystemTest, WaitsForPlayWithoutPlayOnAwake) {
    ParticleSystem& ps = Make(false, false);
    app.RunFrames(5);
    EXPECT_FALSE(ps.IsPlaying());
    EXPECT_TRUE(ps.Particles().empty());
    ps.Play();
    EXPECT_TRUE(ps.IsPlaying());
    // With true the particles go at once; no frame runs before the check.
    ps.Stop(true);
    EXPECT_TRUE(ps.Particles().empty());
}

TEST(ParticleComponentsTest, TemplateFieldsFillTheMainModule) {
    ComponentRegistry registry;
    RegisterParticleComponents(registry);
    const ComponentType* type = registry.Find("ParticleSystem");
    ASSERT_NE(type, nullptr);
    auto c = type->Create();
    (*type->FindField("looping"))(*c, true);
    (*type->FindField("duration"))(*c, 2.5);
    (*type->FindField("startColor"))(*c, nlohmann::json::array({1, 0, 0}));
    const auto& main = static_cast<ParticleSystem&>(*c).Main();
    EXPECT_TRUE(main.looping);
    EXPECT_FLOAT_EQ(main.duration, 2.5f);
    // The template gave three numbers, so alpha is filled in as 1.
    EXPECT_EQ(main.startColor, Color(1, 0, 0, 1));
    // A fraction is rejected and not rounded to a whole burst count.
    EXPECT_THROW((*type->FindField("burst"))(*c, 1.5), FieldError);
}

}  // namespace
}  // namespace engine
