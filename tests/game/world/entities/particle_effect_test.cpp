/*
 * Plays effect objects on a simulated host, steps frames, and checks which sounds were started,
 * whether the particles run and whether the object has gone. MakeEffect builds an effect by hand
 * and keeps its root in object, which Alive then looks for among the scene roots. The asset test
 * fills the same field from a loaded template, so both kinds of effect are followed in the same
 * way.
 */
#include "game/world/entities/particle_effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "engine/asset/builtin_components.h"
#include "engine/asset/template.h"
#include "engine/asset/template_loader.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/application.h"
#include "engine/particles/particle_components.h"
#include "engine/scene/layer_names.h"
#include "engine/scene/scene.h"
#include "game/services/asset_utility.h"
#include "game/world/entities/entity_components.h"
#include "tests/game/services/game_host.h"
#include "tests/support/case_table.h"

namespace {

// An effect object with, as each case says, a particle system on a child and two sounds.
class ParticleEffectTest : public testing::Test {
protected:
    // The children and the sound list are in place before Init and Play run, so the effect finds
    // its whole hierarchy whenever it looks for it.
    ParticleEffect& MakeEffect(bool withParticles, bool looping, bool dontDestroy) {
        // Audio sources find the backend as the audio system provides it.
        host.App().services().Provide<engine::AudioBackend>(&host.Audio());
        engine::GameObject& root = host.Scene().CreateGameObject("Effect");
        object = &root;
        if (withParticles) {
            engine::GameObject& child = host.Scene().CreateGameObject("Sparks");
            child.GetTransform().SetParent(&root.GetTransform());
            auto& particles = child.AddComponent<engine::ParticleSystem>();
            // Half a second is short enough for a particle system that does not loop to end within
            // the 40 frames the play test steps.
            particles.Main().duration = 0.5f;
            particles.Main().looping = looping;
            // With this off, running particles prove that Play started them.
            particles.Main().playOnAwake = false;
        }
        for (const char* name : {"Bang", "Echo"}) {
            engine::GameObject& child = host.Scene().CreateGameObject(name);
            child.GetTransform().SetParent(&root.GetTransform());
            // The clip carries the child's name, so Played can match a recorded call by that name.
            child.AddComponent<engine::AudioSource>().clip = name;
        }
        auto& effect = root.AddComponent<ParticleEffect>();
        effect.dontDestroy = dontDestroy;
        // The second value is the delay in seconds: Bang starts at once, Echo after 0.3.
        effect.soundList = {{"Bang", 0.0f, {}}, {"Echo", 0.3f, {}}};
        effect.Awake();
        return effect;
    }
    // Whether the source of that name was started.
    bool Played(const char* name) {
        // The backend's log keeps past calls, so a true result says the clip was started at some
        // time, not that it still sounds.
        const auto& calls = host.Audio().Calls();
        return std::any_of(calls.begin(), calls.end(), [name](const auto& call) {
            return call.kind == engine::NullAudioBackend::Call::Kind::Play && call.clip == name;
        });
    }
    // Adding 0.5 rounds to the nearest frame at 60 per second: 0.35 s becomes 21 frames.
    void Seconds(float seconds) { host.Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    // Compares addresses first, because object may point to something already freed; it is
    // dereferenced only once a live root matches. A root marked for destruction already counts as
    // gone.
    bool Alive() {
        for (const engine::Transform* root : host.Scene().Roots()) {
            if (&root->GetGameObject() == object) {
                return !object->IsDestroying();
            }
        }
        return false;
    }

    GameHost host;
    engine::GameObject* object = nullptr;
};

// The three flags after the label shape the effect; removed is the expected outcome.
struct EffectCase {
    const char* label;
    bool withParticles;
    bool looping;
    bool dontDestroy;
    bool removed;
};

using ParticleEffectPlay = CaseTable<ParticleEffectTest, EffectCase>;

// The timeline is 1 frame, then 21, then 18. Echo must be silent after the first frame and started
// by frame 22 (about 0.37 s), and by frame 40 (about 0.67 s) the half second of particles is over.
TEST_P(ParticleEffectPlay, PlaysItsParticlesAndDelayedSoundsAndGoesOnlyWhenDone) {
    const EffectCase& c = GetParam();
    ParticleEffect& effect = MakeEffect(c.withParticles, c.looping, c.dontDestroy);
    effect.Init().Play();
    host.Frames(1);
    EXPECT_EQ(effect.particle.Get() != nullptr, c.withParticles);
    if (c.withParticles) {
        EXPECT_TRUE(effect.particle->IsPlaying());
    }
    EXPECT_TRUE(Played("Bang"));
    EXPECT_FALSE(Played("Echo"));
    Seconds(0.35f);
    EXPECT_TRUE(Played("Echo"));
    Seconds(0.3f);
    EXPECT_EQ(Alive(), !c.removed);
}

// Only the first case goes. Looping particles, dontDestroy or the lack of a particle system each
// keep the object, even after its sounds have started.
INSTANTIATE_TEST_SUITE_P(Cases, ParticleEffectPlay,
                         testing::Values(EffectCase{"plays_once", true, false, false, true},
                                         EffectCase{"looping_stays", true, true, false, false},
                                         EffectCase{"kept", true, false, true, false},
                                         EffectCase{"sounds_only_stays", false, false, false,
                                                    false}),
                         [](const auto& info) { return std::string(info.param.label); });

// The skill effects as the assets make them: each loads, finds its particles and goes once
// they have played.
TEST_F(ParticleEffectTest, EachSkillEffectAssetPlaysOnceAndGoes) {
    engine::ComponentRegistry registry;
    engine::RegisterBuiltinComponents(registry);
    engine::RegisterParticleComponents(registry);
    RegisterGameEntityComponents(registry);
    const engine::LayerNames layers;
    const engine::TemplateLoader loader(registry, layers);
    for (const char* name : {"SkillHat", "SkillDarts", "SkillInvisible", "SkillTeleport"}) {
        SCOPED_TRACE(name);
        const std::string asset = AssetUtility::GetEffectAsset(name);
        // Drops the first seven characters, the length of "Assets/", because the directory is
        // added here in lower case.
        const engine::TemplateLoadResult loaded = loader.LoadFile(
            std::filesystem::path(BLASTGRID_SOURCE_DIR) / "assets" / asset.substr(7));
        ASSERT_TRUE(loaded) << loaded.error;
        object = &loaded.value->Instantiate(host.Scene());
        auto* effect = object->GetComponent<ParticleEffect>();
        ASSERT_NE(effect, nullptr);
        effect->Init().Play();
        ASSERT_NE(effect->particle.Get(), nullptr);
        EXPECT_TRUE(effect->particle->IsPlaying());
        // Waits for the asset's own duration plus six frames, so the test follows a changed asset.
        Seconds(effect->particle->Main().duration + 0.1f);
        EXPECT_FALSE(Alive());
    }
}

}  // namespace
