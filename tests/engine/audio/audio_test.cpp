/*
 * Checks how listener and source positions become a gain and a pan, then drives the null backend
 * first by direct calls and then through an AudioSource on a scene object. Results are read back
 * from the backend's channels and its list of calls, so no sound device is needed. Clips end and
 * moved objects are heard only as the application runs frames, which is why the tests tick between
 * a change and its check.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/scene/scene.h"

namespace {

using namespace engine;

TEST(SpatialMixTest, FadesLinearlyToSilenceAndPansByBearing) {
    struct Case {
        const char* name;
        Vector3 listenerEuler;
        Vector3 source;
        float gain;
        float pan;
    };
    // Gain is 1 - distance / 10, never below 0, and pan is the sideways part of the unit direction
    // as the listener faces. The diagonal source is sqrt(18) = 4.243 away, so its gain is 0.576
    // and its pan 3 / 4.243 = 0.707.
    const Case cases[] = {
        {"at the listener", {0, 0, 0}, {0, 0, 0}, 1.0f, 0.0f},
        {"ahead, half way", {0, 0, 0}, {0, 0, 5}, 0.5f, 0.0f},
        {"right", {0, 0, 0}, {2, 0, 0}, 0.8f, 1.0f},
        {"left", {0, 0, 0}, {-2, 0, 0}, 0.8f, -1.0f},
        {"beyond max distance", {0, 0, 0}, {0, 0, 11}, 0.0f, 0.0f},
        {"right of a listener facing +x is -z", {0, 90, 0}, {0, 0, -5}, 0.5f, 1.0f},
        {"diagonal", {0, 0, 0}, {3, 0, 3}, 1.0f - std::sqrt(18.0f) / 10.0f, std::sqrt(0.5f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpatialMix m = ComputeSpatialMix({0, 0, 0}, quat::Euler(c.listenerEuler), c.source, 10.0f);
        EXPECT_NEAR(m.gain, c.gain, 1e-4f);
        EXPECT_NEAR(m.pan, c.pan, 1e-4f);
    }
}

TEST(NullAudio, RecordsCallsAndEndsClipsThatDoNotLoop) {
    Application app;
    // Two channels and clips of 0.5 s: the 0.6 s run below outlasts the one-shot on channel 0,
    // while the loop on channel 1 goes on.
    NullAudioBackend backend(2, 0.5f);
    AudioSystem audio(app, backend);
    EXPECT_EQ(backend.Play(-1, "Assets/Sounds/bomb.wav", {}), 0);
    PlayParams loop;
    loop.loop = true;
    EXPECT_EQ(backend.Play(-1, "Assets/Sounds/bgm.mp3", loop), 1);
    EXPECT_EQ(backend.Play(-1, "Assets/Sounds/full.wav", {}), -1);  // no channel free
    EXPECT_EQ(backend.Play(5, "x.wav", {}), -1);
    app.RunSeconds(0.6);
    EXPECT_FALSE(backend.IsPlaying(0));
    EXPECT_TRUE(backend.IsPlaying(1));
    EXPECT_EQ(backend.ClipOn(1), "Assets/Sounds/bgm.mp3");
    backend.SetMasterVolume(0.5f);
    backend.SetVolume(1, 0.5f);
    // Master and channel volume multiply: 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(backend.MixOf(1).gain, 0.25f);
    backend.Stop(1);
    // The five are two accepted plays, the master volume, the channel volume and the stop, which
    // puts the stop at index 4.
    ASSERT_EQ(backend.Calls().size(), 5u);  // refused plays are not recorded
    EXPECT_EQ(backend.Calls()[0].kind, NullAudioBackend::Call::Kind::Play);
    EXPECT_EQ(backend.Calls()[0].clip, "Assets/Sounds/bomb.wav");
    EXPECT_EQ(backend.Calls()[4].kind, NullAudioBackend::Call::Kind::Stop);
}

TEST(NullAudio, AudioSourceFollowsItsObjectAndStopsWhenDisabled) {
    NullAudioBackend backend;
    Application app;
    AudioSystem audio(app, backend);
    Scene scene(app);
    GameObject& ears = scene.CreateGameObject("Camera");
    ears.AddComponent<AudioListener>();
    GameObject& bomb = scene.CreateGameObject("Bomb");
    auto& source = bomb.AddComponent<AudioSource>();
    source.clip = "Assets/Sounds/fuse.wav";
    source.loop = true;
    source.spatial = true;
    source.maxDistance = 10.0f;
    source.playOnAwake = true;
    app.Tick();  // Start plays it
    ASSERT_TRUE(source.IsPlaying());
    bomb.GetTransform().SetPosition({5, 0, 0});
    // This frame carries the new position to the channel: 5 of 10 units gives half gain, fully to
    // the right.
    app.Tick();
    SpatialMix mix = backend.MixOf(0);
    EXPECT_NEAR(mix.gain, 0.5f, 1e-4f);
    EXPECT_NEAR(mix.pan, 1.0f, 1e-4f);
    bomb.SetActive(false);
    // No tick in between: disabling the object stops its channel at once.
    EXPECT_FALSE(backend.IsPlaying(0));
}

}  // namespace
