/*
 * Checks the sound manager against a null backend that records calls for the tests to read, with
 * stub files in a temporary directory. PlaySound hands back a serial at once, but the sound
 * reaches the backend during Frame, which updates resources, sounds and events in that order.
 * Tests therefore assert on both sides of a Frame: serials through the manager, channels and clips
 * through the backend, and failures through the list filled by the event handler.
 */
#include "framework/sound/sound_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/null_audio_backend.h"
#include "framework/sound/sound_events.h"

namespace {

namespace fs = std::filesystem;
using framework::PlaySoundParams;

class SoundManagerTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "Sounds");
        for (const char* name : {"click.wav", "bomb.wav", "bgm.mp3"}) {
            // Four bytes are enough, since the tests compare clip paths and parameters, not
            // decoded audio.
            std::ofstream(root / "Sounds" / name) << "RIFF";
        }
        ASSERT_TRUE(sounds.AddSoundGroup("UI", 2));
        events.Subscribe(
            framework::PlaySoundFailureEventArgs::EventId,
            [this](void*, const framework::GameEventArgs& e) {
                failures.push_back(
                    static_cast<const framework::PlaySoundFailureEventArgs&>(e).soundAssetName);
            });
    }
    void TearDown() override { fs::remove_all(root); }
    // Events go last so that a refusal raised while a sound is being started reaches `failures`
    // within the same frame.
    void Frame() {
        resources.Update();
        sounds.Update();
        events.Update();
    }
    PlaySoundParams Priority(int p) {
        PlaySoundParams params;
        params.priority = p;
        params.loop = true;  // keeps the agent busy
        return params;
    }
    std::string File(const char* name) { return (root / "Sounds" / name).string(); }

    // The test's name keeps directories apart, so one test's TearDown can't delete another's
    // files. `root` is declared before `resources`, which is built from it.
    fs::path root = fs::temp_directory_path() /
                    ("blastgrid_sound_" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    engine::NullAudioBackend backend{4};
    framework::EventPool events;
    framework::ResourceManager resources{root};
    framework::SoundManager sounds{resources, events, backend};
    std::vector<std::string> failures;
};

TEST_F(SoundManagerTest, GroupAgentsTakeChannelsAboveTheBackendsOwn) {
    ASSERT_TRUE(sounds.AddSoundGroup("Space", 3));
    EXPECT_EQ(backend.ChannelCount(), 4 + 2 + 3);
    // A second group of the same name is refused, even with another agent count.
    EXPECT_FALSE(sounds.AddSoundGroup("UI", 1));
    sounds.Shutdown();
    EXPECT_EQ(backend.ChannelCount(), 4);
}

TEST_F(SoundManagerTest, PlaysOnALaterFrameWithItsParameters) {
    PlaySoundParams params;
    params.volumeInSoundGroup = 0.3f;
    params.spatialBlend = 1.0f;
    params.maxDistance = 20.0f;
    const int serial =
        sounds.PlaySound("Assets/Sounds/bomb.wav", "UI", params, engine::Vector3(1, 0, 2));
    EXPECT_TRUE(sounds.IsLoadingSound(serial));
    EXPECT_TRUE(backend.Calls().empty());
    Frame();
    EXPECT_TRUE(sounds.IsPlayingSound(serial));
    ASSERT_EQ(backend.Calls().size(), 1u);
    const auto& call = backend.Calls()[0];
    // The backend's own channels are 0 to 3, so the first UI agent sits on 4.
    EXPECT_EQ(call.channel, 4);
    EXPECT_EQ(call.clip, File("bomb.wav"));
    EXPECT_FLOAT_EQ(call.params.volume, 0.3f);
    EXPECT_TRUE(call.params.spatial);
    EXPECT_EQ(call.params.position, engine::Vector3(1, 0, 2));
    EXPECT_FLOAT_EQ(call.params.maxDistance, 20.0f);
}

TEST_F(SoundManagerTest, BusyGroupReplacesItsLowestPrioritySound) {
    const int low = sounds.PlaySound("Assets/Sounds/bgm.mp3", "UI", Priority(10));
    const int mid = sounds.PlaySound("Assets/Sounds/click.wav", "UI", Priority(50));
    Frame();
    // Both UI agents are busy with looping sounds of priority 10 and 50, so 100 takes the place of
    // 10.
    const int high = sounds.PlaySound("Assets/Sounds/bomb.wav", "UI", Priority(100));
    Frame();
    EXPECT_FALSE(sounds.IsPlayingSound(low));
    EXPECT_TRUE(sounds.IsPlayingSound(mid));
    EXPECT_TRUE(sounds.IsPlayingSound(high));

    // Nothing below 50 is left: a priority-20 sound is turned away and reported.
    const int refused = sounds.PlaySound("Assets/Sounds/click.wav", "UI", Priority(20));
    Frame();
    EXPECT_FALSE(sounds.IsPlayingSound(refused));
    EXPECT_TRUE(sounds.IsPlayingSound(mid));
    // Just one entry: the sound that was replaced earlier is not reported as a failure.
    EXPECT_EQ(failures, std::vector<std::string>{"Assets/Sounds/click.wav"});
}

TEST_F(SoundManagerTest, StopAllCancelsLoadingAndSilencesPlaying) {
    const int playing = sounds.PlaySound("Assets/Sounds/bgm.mp3", "UI", Priority(1));
    Frame();
    const int loading = sounds.PlaySound("Assets/Sounds/click.wav", "UI", Priority(1));
    // Two calls are needed, one for the sound still loading and one for the sound already on a
    // channel.
    sounds.StopAllLoadingSounds();
    sounds.StopAllLoadedSounds();
    Frame();
    EXPECT_FALSE(sounds.IsPlayingSound(playing));
    EXPECT_FALSE(sounds.IsPlayingSound(loading));
    EXPECT_EQ(backend.ClipOn(4), "");
    // A Stop as the last call shows that the cancelled load did not start in the Frame after it.
    EXPECT_EQ(backend.Calls().back().kind, engine::NullAudioBackend::Call::Kind::Stop);
}

TEST_F(SoundManagerTest, MissingSoundsAndGroupsAreReportedAndSurvived) {
    // An unknown group is answered with serial 0 and adds nothing to `failures`; the missing file
    // below is reported by event.
    EXPECT_EQ(sounds.PlaySound("Assets/Sounds/click.wav", "Nowhere"), 0);
    sounds.PlaySound("Assets/Sounds/dead.mp3", "UI");
    Frame();
    Frame();
    EXPECT_EQ(failures, std::vector<std::string>{"Assets/Sounds/dead.mp3"});
    EXPECT_TRUE(backend.Calls().empty());
}

}  // namespace
