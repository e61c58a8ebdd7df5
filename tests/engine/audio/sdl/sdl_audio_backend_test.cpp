/*
 * Covers the calculation that turns play parameters, master volume and listener pose into an
 * integer mixer volume with left and right levels, which needs no open device, and then real
 * playback on SDL's dummy driver. Playback loads a clip from the source tree, so the build has to
 * define BLASTGRID_SOURCE_DIR.
 */
#include "engine/audio/sdl/sdl_audio_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace engine;

const std::string kClick = std::string(BLASTGRID_SOURCE_DIR) + "/assets/Demo/click.wav";

// The two sides are only compared with each other, so a row with both flags false demands equal
// left and right levels.
struct MixCase {
    const char* name;
    Vector3 source;
    float volume;
    float master;
    int mixerVolume;
    bool louderLeft;
    bool louderRight;
};

TEST(SdlAudioMixTest, PositionalSoundsFadeWithDistanceAndPanByBearing) {
    // Listener at the origin facing +z: +x is the right ear. Maximum distance 20.
    const MixCase cases[] = {
        {"at the listener", {0, 0, 0}, 1.0f, 1.0f, 128, false, false},
        {"half way, ahead", {0, 0, 10}, 1.0f, 1.0f, 64, false, false},
        {"to the right", {5, 0, 0}, 1.0f, 1.0f, 96, false, true},
        {"to the left, quieter", {-5, 0, 0}, 0.5f, 1.0f, 48, true, false},
        {"beyond the maximum", {0, 0, 25}, 1.0f, 1.0f, 0, false, false},
        {"muted master", {0, 0, 0}, 1.0f, 0.0f, 0, false, false},
    };
    for (const MixCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayParams p;
        p.spatial = true;
        p.maxDistance = 20.0f;
        p.position = c.source;
        p.volume = c.volume;
        // The volume is 128 x master x volume x (1 - distance / 20). The quieter source 5 units to
        // the left gives 128 x 0.5 x 0.75 = 48.
        const auto m = SdlAudioBackend::MixFor(p, c.master, {0, 0, 0}, quat::Identity);
        EXPECT_EQ(m.volume, c.mixerVolume);
        EXPECT_EQ(m.left > m.right, c.louderLeft);
        EXPECT_EQ(m.right > m.left, c.louderRight);
    }
    // A listener turned to face +x hears a source at +z on its left.
    PlayParams p;
    p.spatial = true;
    p.position = {0, 0, 5};
    p.maxDistance = 20.0f;
    const auto turned = SdlAudioBackend::MixFor(p, 1.0f, {0, 0, 0}, quat::Euler(0, 90, 0));
    EXPECT_GT(turned.left, turned.right);
    // A plain stereo sound ignores positions.
    p.spatial = false;
    // The listener is about 138 units from the source, far past the maximum of 20, so a spatial
    // sound would be silent here.
    const auto flat = SdlAudioBackend::MixFor(p, 1.0f, {100, 0, 100}, quat::Identity);
    EXPECT_EQ(flat.volume, 128);
    EXPECT_EQ(flat.left, flat.right);
}

TEST(SdlAudioBackendTest, PlaysOnTheDummyDriverAndRefusesWhatItCannotPlay) {
    // Has to come before Create, because SDL reads the variable when it starts audio. The 1
    // replaces a value already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto backend = SdlAudioBackend::Create(4);
    ASSERT_NE(backend, nullptr) << "the dummy driver opens without a device";
    EXPECT_EQ(backend->ChannelCount(), 4);
    PlayParams loop;
    loop.loop = true;
    EXPECT_EQ(backend->Play(2, kClick, loop), 2);
    EXPECT_TRUE(backend->IsPlaying(2));
    const int any = backend->Play(-1, kClick, {});
    EXPECT_GE(any, 0);
    // Channel 2 is still looping, so a free choice must not take it over.
    EXPECT_NE(any, 2);
    backend->Stop(2);
    EXPECT_FALSE(backend->IsPlaying(2));

    // Four channels are numbered 0 to 3.
    EXPECT_EQ(backend->Play(4, kClick, {}), -1) << "out of range";
    EXPECT_EQ(backend->Play(0, "/no/such/clip.wav", {}), -1);
    EXPECT_FALSE(backend->IsPlaying(-3));
    backend->SetChannelCount(1);
    EXPECT_EQ(backend->ChannelCount(), 1);
    // Channel 1 was in range until the count shrank to one, which leaves only index 0.
    EXPECT_EQ(backend->Play(1, kClick, {}), -1);
}

}  // namespace
