/*
 * Checks how SoundConfigs turns a sound name into a file and playback settings. The first test
 * covers the splitting of names; the second plays the sounds on a GameHost and reads the calls
 * recorded by the null audio backend, so the path from name through asset to mixer is covered
 * without any output.
 */
#include "game/services/sound_configs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/game/services/game_host.h"
#include "tests/support/log_capture.h"

namespace {

// No dot means the extension wav. With dots, the text before the first is the base and the text up
// to the next is the extension, so "a.b.c" gives "a" and "b", while "odd." has an extension that
// is empty, not wav.
TEST(SoundConfigsTest, SplitsTheNameIntoBaseAndExtension) {
    struct Case {
        const char* name;
        const char* base;
        const char* suffix;
    };
    const Case cases[] = {
        {"click", "click", "wav"}, {"dead.mp3", "dead", "mp3"}, {"redAlert.mp3", "redAlert", "mp3"},
        {"a.b.c", "a", "b"},       {"odd.", "odd", ""},         {"", "", "wav"},
    };
    for (const Case& c : cases) {
        const SoundConfigs::SoundWithSuffix split(c.name);
        EXPECT_EQ(split.SoundAsst, c.base) << c.name;
        EXPECT_EQ(split.Suffix, c.suffix) << c.name;
    }
}

// Every sound the game plays, by the name it passes, reaches the mixer from its committed file
// with its preset.
TEST(SoundConfigsTest, EveryGameSoundPlaysFromItsFileWithItsPreset) {
    struct Case {
        const char* name;
        std::function<int()> play;
        const char* file;
        bool loop;
        bool spatial;
        float volume;
    };
    // Declared before the table because the lambdas capture it by reference and are called later,
    // in the loop.
    const engine::Vector3 at{3.0f, 0.0f, 4.0f};
    const Case cases[] = {
        {"bgm", [] { return SoundConfigs::PlayBgm(); }, "bgm.mp3", true, false, 0.3f},
        {"click", [] { return SoundConfigs::PlayUI("click"); }, "click.wav", false, false, 1.0f},
        {"redAlert.mp3", [] { return SoundConfigs::PlayUI("redAlert.mp3"); }, "redAlert.mp3", false,
         false, 1.0f},
        {"dropbomb", [&] { return SoundConfigs::PlaySound("dropbomb", at); }, "dropbomb.wav", false,
         true, 1.0f},
        {"bomb", [&] { return SoundConfigs::PlaySound("bomb", at); }, "bomb.wav", false, true,
         1.0f},
        {"getprop.mp3", [&] { return SoundConfigs::PlaySound("getprop.mp3", at); }, "getprop.mp3",
         false, true, 1.0f},
        {"dead.mp3", [&] { return SoundConfigs::PlaySound("dead.mp3", at); }, "dead.mp3", false,
         true, 1.0f},
        {"invisible", [&] { return SoundConfigs::PlaySound("invisible", at); }, "invisible.wav",
         false, true, 1.0f},
        {"hat", [&] { return SoundConfigs::PlaySound("hat", at); }, "hat.wav", false, true, 1.0f},
        {"teleport", [&] { return SoundConfigs::PlaySound("teleport", at); }, "teleport.wav", false,
         true, 1.0f},
        {"darts", [&] { return SoundConfigs::PlaySound("darts", at); }, "darts.wav", false, true,
         1.0f},
    };
    GameHost host;
    host.StartServices();
    // The test adds the "UI" group itself, before Init and before the first sound is played.
    host.Framework().Sound().AddSoundGroup("UI", 5);
    SoundConfigs::Init();
    for (const Case& c : cases) {
        LogCapture log;
        // Drops the calls of the previous case, so that the first Play found below belongs to this
        // one.
        host.Audio().ClearCalls();
        EXPECT_NE(c.play(), 0) << c.name;
        // The sound has to reach the backend within this single frame.
        host.Frames(1);
        const auto& calls = host.Audio().Calls();
        const auto played = std::find_if(
            calls.begin(), calls.end(), [](const engine::NullAudioBackend::Call& call) {
                return call.kind == engine::NullAudioBackend::Call::Kind::Play;
            });
        // ASSERT, because the lines below dereference the iterator and must not run when no Play
        // was found.
        ASSERT_NE(played, calls.end()) << c.name;
        // Only the end of the path is compared, which leaves the folder in front of it open.
        EXPECT_TRUE(played->clip.ends_with(std::string("ProjectRes/Sounds/") + c.file))
            << c.name << ": " << played->clip;
        EXPECT_EQ(played->params.loop, c.loop) << c.name;
        EXPECT_EQ(played->params.spatial, c.spatial) << c.name;
        EXPECT_FLOAT_EQ(played->params.volume, c.volume) << c.name;
        // Position and range matter only for sounds placed in the world; the background music and
        // the UI sounds are played without a position.
        if (c.spatial) {
            EXPECT_FLOAT_EQ(played->params.maxDistance, 20.0f) << c.name;
            EXPECT_EQ(played->params.position, at) << c.name;
        }
        // A missing file or preset could show up as a warning, so the log must stay empty. The
        // message is evaluated only on failure, when there is a first line to print.
        EXPECT_TRUE(log.Lines().empty()) << c.name << ": " << log.Lines().front();
        // Ends this sound before the next case; the looping music would otherwise go on.
        host.Framework().Sound().StopAllLoadedSounds();
    }
}

}  // namespace
