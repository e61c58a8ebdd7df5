/*
 * Feeds SyncBuffer with keyframes and plays them back in small time steps, checking the position,
 * rotation and velocity it shows. Playback starts after a short target latency, moves between
 * reports, and runs on along the last velocity when no next keyframe is there. Other tests cover
 * how corrections are spread out, how playback speeds up when too much is buffered, and what the
 * buffer gives when it is empty or cleared.
 */
#include "game/network/client/sync_buffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/expect_vector.h"
#include "tests/support/log_capture.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;

// Adds a keyframe turned about the y axis, with t as the seconds since the keyframe before. No
// angular velocity is given, so the buffer works it out from the rotations.
void Add(SyncBuffer& buffer, float t, const Vector3& pos, const Vector3& velocity,
         float yaw = 0.0f) {
    buffer.AddKeyframe(t, pos, engine::quat::Euler(0.0f, yaw, 0.0f), velocity, std::nullopt,
                       engine::vec3::Zero, engine::vec3::Zero);
}

void Play(SyncBuffer& buffer, float seconds) {
    // Steps in whole frames and so may run past the requested time: 0.075 s takes 5 frames, about
    // 0.083 s. The margin prevents an extra frame when the sum lands just below the end.
    for (float done = 0.0f; done + 1e-6f < seconds; done += kFrame) {
        buffer.UpdatePlayback(kFrame);
    }
}

TEST(SyncBufferTest, TheFirstUpdateShowsAtOnceThenWaitsTheTargetLatency) {
    SyncBuffer buffer;
    // Its timestamp says nothing: the first keyframe lasts the target latency.
    Add(buffer, 3.0f, {1, 0, 2}, {5, 0, 0});
    ExpectNear(buffer.Position(), {1, 0, 2});
    // One report makes two keyframes, the one shown now and the next one, which is reached after
    // the latency.
    EXPECT_EQ(buffer.KeyframeCount(), 2u);
    EXPECT_FLOAT_EQ(buffer.NextKeyframe().InterpolationTime, 0.075f);
    buffer.UpdatePlayback(0.07f);
    ExpectNear(buffer.Position(), {1, 0, 2});
    EXPECT_FALSE(buffer.IsExtrapolating());
    buffer.UpdatePlayback(0.105f);
    EXPECT_TRUE(buffer.IsExtrapolating());
    // 0.175 s have been played, 0.1 s of them past the keyframe, and 0.1 s at speed 5 moves x from
    // 1 to 1.5.
    ExpectNear(buffer.Position(), {1.5f, 0, 2});
    ExpectNear(buffer.Velocity(), {5, 0, 0});
}

TEST(SyncBufferTest, PlaybackRunsStraightToTheNextReportInItsDuration) {
    SyncBuffer buffer;
    Add(buffer, 0.0f, {0, 0, 0}, {0, 0, 5});
    Play(buffer, 0.075f);
    ASSERT_TRUE(buffer.IsExtrapolating());
    // Reported on time, 1/15 s later, where extrapolation would have put it: no correction.
    const Vector3 shown = buffer.Position();
    Add(buffer, 1.0f / 15.0f, {0, 0, 5.0f / 15.0f}, {0, 0, 5});
    // Adding a report must not move what is on screen; a difference would have to be corrected
    // over the following frames.
    ExpectNear(buffer.Position(), shown);
    ExpectNear(buffer.CurrentKeyframe().Velocity, {0, 0, 5}, 1e-3f);
    ExpectNear(buffer.LastReceivedKeyframe().Position, {0, 0, 5.0f / 15.0f});
}

TEST(SyncBufferTest, AJumpIsSpreadOverAboutATenthOfASecond) {
    SyncBuffer buffer;
    Add(buffer, 0.0f, {0, 0, 0}, {0, 0, 0});
    Play(buffer, 0.2f);
    Add(buffer, 0.1f, {1, 0, 0}, {0, 0, 0});
    // The report is one unit away, but the shown position does not change until playback moves on.
    ExpectNear(buffer.Position(), {0, 0, 0});
    Play(buffer, 0.1f);
    const float x = buffer.Position().x;
    EXPECT_GT(x, 0.05f);
    EXPECT_LT(x, 1.0f);
    Play(buffer, 1.0f);
    ExpectNear(buffer.Position(), {1, 0, 0}, 1e-3f);
}

TEST(SyncBufferTest, AKeyframeWithoutDurationSnapsWhenPlaybackPassesIt) {
    SyncBuffer buffer;
    Add(buffer, 0.0f, {0, 0, 0}, {0, 0, 0});
    Play(buffer, 0.2f);
    Add(buffer, 0.5f, {2, 0, 0}, {0, 0, 0});
    // A timestamp of 0 leaves no time to move in, so the step from 2 to 4 has to be a jump.
    Add(buffer, 0.0f, {4, 0, 4}, {0, 0, 0});
    EXPECT_EQ(buffer.KeyframeCount(), 3u);
    // Both displayed corrections vanish the moment the zero-length keyframe is reached.
    Play(buffer, 0.4f);
    ASSERT_TRUE(buffer.IsExtrapolating());
    // Compared exactly, since the drift has to be cleared here and not just fade to a small value.
    EXPECT_EQ(buffer.ExtrapolationPositionDrift, engine::vec3::Zero);
    ExpectNear(buffer.Position(), {4, 0, 4});
}

TEST(SyncBufferTest, DisableExtrapolationHaltsAtTheLastReport) {
    struct Case {
        const char* name;
        bool disabled;
        bool held;
        Vector3 expected;
    };
    // The first step of 0.075 s reaches the keyframe. The next 0.4 s at speed 5 would add 2,
    // giving x = 3, unless one of the two switches holds it at 1.
    const Case cases[] = {
        {"extrapolates", false, false, {3, 0, 0}},
        {"asset switch", true, false, {1, 0, 0}},
        {"held by the pawn", false, true, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SyncBuffer buffer;
        buffer.DisableExtrapolation = c.disabled;
        buffer.SetExtrapolationHeld(c.held);
        Add(buffer, 0.0f, {1, 0, 0}, {5, 0, 0});
        buffer.UpdatePlayback(0.075f);
        buffer.UpdatePlayback(0.4f);
        ExpectNear(buffer.Position(), c.expected);
        EXPECT_EQ(buffer.HoldsAtLastKeyframe(), c.disabled || c.held) << c.name;
    }
}

TEST(SyncBufferTest, EulerAnglesFoldIntoHalfOpenHalfTurn) {
    struct Case {
        float in;
        float out;
    };
    // The range leaves out -180 and includes 180. 540 less one turn is 180, and -720.5 plus two
    // turns is -0.5.
    const Case cases[] = {{350, -10},  {180, 180}, {-180, 180}, {190, -170},
                          {-190, 170}, {540, 180}, {0, 0},      {-720.5f, -0.5f}};
    for (const Case& c : cases) {
        const Vector3 folded = SyncBuffer::FormatEulerRotation180({c.in, c.in, c.in});
        EXPECT_NEAR(folded.x, c.out, 1e-3f) << c.in;
        EXPECT_NEAR(folded.z, c.out, 1e-3f) << c.in;
    }
}

TEST(SyncBufferTest, ATurnTo350DegreesIsMinusTenDegrees) {
    SyncBuffer buffer;
    Add(buffer, 0.0f, {0, 0, 0}, {0, 0, 0}, 0.0f);
    Add(buffer, 0.1f, {0, 0, 0}, {0, 0, 0}, 350.0f);
    // 350 degrees folds to -10, and -10 over 0.1 s is -100 a second. Without the fold it would be
    // 3500, a spin the long way round.
    EXPECT_NEAR(buffer.NextKeyframe().AngularVelocity.y, -100.0f, 0.05f);
    EXPECT_NEAR(buffer.LastReceivedKeyframe().AngularVelocity.y, -100.0f, 0.05f);

    const Quaternion a = engine::quat::Euler(0, 30, 0);
    const Quaternion b = engine::quat::Euler(0, 100, 0);
    // The difference leads from the first rotation to the second, 100 - 30 = 70; swapping the
    // arguments would turn the sign.
    EXPECT_NEAR(engine::quat::EulerAngles(SyncBuffer::GetRotationDifference(a, b)).y, 70.0f, 1e-3f);
}

TEST(SyncBufferTest, AFullBufferPlaysFasterTowardTheTargetLatency) {
    SyncBuffer buffer;
    Add(buffer, 0.0f, {0, 0, 0}, {0, 0, 0});
    for (int i = 1; i <= 5; ++i) {
        Add(buffer, 0.1f, {static_cast<float>(i), 0, 0}, {0, 0, 0});
    }
    // Five keyframes of 0.1 s hold far more than the 0.075 s target, and a negative drift means
    // that playback is behind.
    EXPECT_LT(buffer.TimeDrift(), 0.0f);
    const float before = buffer.PlaybackTime();
    buffer.UpdatePlayback(kFrame);
    // One frame of real time must advance playback by more than a frame, which is how the surplus
    // is used up.
    EXPECT_GT(buffer.PlaybackTime() - before, kFrame);
}

TEST(SyncBufferTest, AnEmptyBufferWarnsAndGivesNeutralValues) {
    struct Case {
        std::function<bool(const SyncBuffer&)> neutral;
        std::string warning;
    };
    const std::string position =
        "warning Trying to access position in an empty buffer. Zero vector returned.";
    const std::string rotation =
        "warning Trying to access rotation in an empty buffer. Zero rotation returned.";
    auto blank = [](const Keyframe& k) {
        return k.InterpolationTime == 0.0f && k.Position == engine::vec3::Zero &&
               k.Rotation == engine::quat::Identity;
    };
    const Case cases[] = {
        {[](const SyncBuffer& b) { return b.Position() == engine::vec3::Zero; }, position},
        {[](const SyncBuffer& b) { return b.PositionNoErrorCorrection() == engine::vec3::Zero; },
         position},
        {[](const SyncBuffer& b) { return b.Velocity() == engine::vec3::Zero; },
         "warning Trying to access velocity in an empty buffer. Zero vector returned."},
        {[](const SyncBuffer& b) { return b.Rotation() == engine::quat::Identity; }, rotation},
        {[](const SyncBuffer& b) {
             return b.RotationNoErrorCorrection() == engine::quat::Identity;
         },
         rotation},
        {[](const SyncBuffer& b) { return b.AngularVelocity() == engine::vec3::Zero; },
         "warning Trying to access angular velocity in an empty buffer. Zero vector returned."},
        {[&](const SyncBuffer& b) { return blank(b.CurrentKeyframe()); },
         "warning Trying to access CurrentKeyframe in an empty buffer. Blank keyframe returned."},
        {[&](const SyncBuffer& b) { return blank(b.NextKeyframe()); },
         "warning Trying to access NextKeyframe in a buffer that is empty or currently "
         "extrapolating. Blank keyframe returned."},
        {[&](const SyncBuffer& b) { return blank(b.LastReceivedKeyframe()); },
         "warning Trying to access LastReceivedKeyframe in an empty buffer. Blank keyframe "
         "returned."},
        {[](const SyncBuffer& b) {
             // UpdatePlayback changes the buffer while the table's functions take it as const. The
             // cast is allowed because the buffer in the loop is not itself const.
             const_cast<SyncBuffer&>(b).UpdatePlayback(0.1f);
             return !b.HasKeyframes();
         },
         "warning Trying to update playback in an empty buffer."},
    };
    for (const Case& c : cases) {
        LogCapture log;
        // A new buffer and a new capture for each case, so exactly one warning is expected each
        // time.
        SyncBuffer buffer;
        EXPECT_TRUE(c.neutral(buffer)) << c.warning;
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.warning});
    }

    // One keyframe: extrapolating, so only the next keyframe is missing.
    LogCapture log;
    SyncBuffer buffer;
    Add(buffer, 0.0f, {1, 0, 0}, {0, 0, 0});
    // Plays past the 0.075 s latency, so the second keyframe made by the first report is used up.
    Play(buffer, 0.1f);
    ASSERT_TRUE(buffer.IsExtrapolating());
    EXPECT_TRUE(blank(buffer.NextKeyframe()));
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(SyncBufferTest, ClearForgetsTheEarlierLife) {
    SyncBuffer buffer;
    Add(buffer, 0.0f, {9, 0, 9}, {5, 0, 0});
    Play(buffer, 0.3f);
    buffer.SetExtrapolationHeld(true);
    buffer.Clear();
    EXPECT_FALSE(buffer.HasKeyframes());
    // After Clear this counts as a first report again: it is shown at once, with no correction
    // from the old place at 9.
    Add(buffer, 0.0f, {1, 0, 1}, {5, 0, 0});
    ExpectNear(buffer.Position(), {1, 0, 1});
    // Clear also lifts the hold set above; otherwise a reused pawn would stop at its last report.
    EXPECT_FALSE(buffer.HoldsAtLastKeyframe());
    EXPECT_FLOAT_EQ(buffer.PlaybackTime(), 0.0f);
}

}  // namespace
