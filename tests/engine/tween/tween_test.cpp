/*
 * Steps a TweenManager by hand, without an application, and checks values, callbacks and lifetime
 * of tweens and sequences. A tween reads its start through a getter and writes each new value
 * through a setter, both bound here to local variables. Each Update passes the manager a scaled
 * and an unscaled time step, and a tween follows one of them. Checks are placed shortly before or
 * after the moment of interest, since time moves in whole frames.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/tween/tween_manager.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Passes the same step as scaled and unscaled time, so time runs at normal speed.
void RunFrames(TweenManager& m, int frames) {
    for (int i = 0; i < frames; ++i)
        m.Update(kFrame, kFrame);
}

TEST(EaseTest, CurvesMatchTheirFormulas) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Worked from the curves: OutQuad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and InCubic is 0.5 cubed,
    // 0.125. The entries at 0 and 1 pin the ends of the range.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f}, {Ease::OutQuad, 0.5f, 0.75f}, {Ease::InCubic, 0.5f, 0.125f},
        {Ease::InQuad, 0.5f, 0.25f},  {Ease::OutQuad, 0.0f, 0.0f},  {Ease::InCubic, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f);
    EXPECT_EQ(EaseFromName("InCubic"), Ease::InCubic);
    // An unknown name gives an empty result, not a default curve.
    EXPECT_FALSE(EaseFromName("Bogus"));
}

TEST(TweenTest, ReachesEndAndCompletesOnce) {
    TweenManager m;
    float value = 2.0f;
    int completed = 0;
    auto t = m.To<float>([&] { return value; }, [&](const float& v) { value = v; }, 5.0f, 0.5f);
    t->SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    RunFrames(m, 15);  // 0.25 s
    // Halfway from 2 to 5 is 3.5. One frame moves the value by 0.1, so the tolerance of 0.06 does
    // not forgive a whole frame.
    EXPECT_NEAR(value, 3.5f, 0.06f);
    // Runs 0.25 s past the end: the value must stop exactly at 5, and the extra frames must not
    // complete the tween again.
    RunFrames(m, 30);
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_EQ(completed, 1);
    // The handle can still be asked after the manager has let go of the tween.
    EXPECT_FALSE(t->IsActive());
    EXPECT_TRUE(t->IsComplete());
    EXPECT_EQ(m.ActiveCount(), 0u);
}

TEST(TweenTest, KillStopsWithoutCompleting) {
    TweenManager m;
    glm::vec3 pos(0.0f);
    int completed = 0, killed = 0;
    auto t = m.To<glm::vec3>([&] { return pos; }, [&](const glm::vec3& v) { pos = v; },
                             glm::vec3(10, 0, 0), 1.0f);
    t->OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
    RunFrames(m, 10);
    const glm::vec3 at = pos;
    t->Kill();
    // Two seconds, well past the original end, so a tween still running would have moved the value
    // and completed.
    RunFrames(m, 120);
    EXPECT_EQ(pos, at);
    EXPECT_GT(at.x, 0.0f);
    EXPECT_LT(at.x, 10.0f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
}

TEST(TweenTest, KillWithCompleteJumpsToEnd) {
    TweenManager m;
    float value = 0.0f;
    int completed = 0;
    auto t = m.To<float>([&] { return value; }, [&](const float& v) { value = v; }, 1.0f, 1.0f);
    // The address serves as a key, by which the manager later finds the tween without its handle.
    t->OnComplete([&] { ++completed; }).SetTarget(&value);
    RunFrames(m, 3);
    // Returns how many tweens were ended. With true the value jumps to its end and OnComplete
    // runs, unlike in a plain Kill.
    EXPECT_EQ(m.Kill(&value, true), 1u);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_EQ(completed, 1);
}

TEST(TweenTest, InfiniteYoyoBouncesAndNeverCompletes) {
    TweenManager m;
    float y = 0.0f;
    int completed = 0, cycles = 0;
    auto t = m.To<float>([&] { return y; }, [&](const float& v) { y = v; }, 0.5f, 1.0f);
    t->SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; }).OnStepComplete([&] {
        ++cycles;
    });
    RunFrames(m, 61);  // just past the top
    EXPECT_NEAR(y, 0.5f, 0.03f);
    RunFrames(m, 60);  // back at the bottom
    EXPECT_NEAR(y, 0.0f, 0.03f);
    // 721 frames in total are about 12 s, so 12 legs of one second. Each leg counts as a step;
    // asking for 11 leaves room for rounding.
    RunFrames(m, 600);
    EXPECT_EQ(completed, 0);
    EXPECT_GE(cycles, 11);
    EXPECT_TRUE(t->IsActive());
    EXPECT_GE(y, 0.0f);
    EXPECT_LE(y, 0.5f);
}

TEST(TweenTest, DelayHoldsTheStartValueUntilItEnds) {
    TweenManager m;
    float value = 1.0f;
    auto t = m.To<float>([&] { return value; }, [&](const float& v) { value = v; }, 2.0f, 0.1f);
    t->SetDelay(0.5f);
    // 29 frames are 0.483 s, just inside the delay; the next 10 reach 0.65 s, past delay and
    // duration together.
    RunFrames(m, 29);
    EXPECT_FLOAT_EQ(value, 1.0f);
    RunFrames(m, 10);
    EXPECT_FLOAT_EQ(value, 2.0f);
}

TEST(TweenTest, SpeedBasedDurationFollowsDistance) {
    TweenManager m;
    glm::vec3 pos(0.0f);
    auto t = m.To<glm::vec3>([&] { return pos; }, [&](const glm::vec3& v) { pos = v; },
                             glm::vec3(0, 0, 4), 8.0f);  // 8 units/s over 4 units: 0.5 s
    // Turns the last argument of To from seconds into units per second; Duration then reports the
    // time worked out from the distance.
    t->SetSpeedBased().SetEase(Ease::Linear);
    RunFrames(m, 15);
    EXPECT_NEAR(pos.z, 2.0f, 0.15f);
    RunFrames(m, 16);
    EXPECT_FLOAT_EQ(pos.z, 4.0f);
    EXPECT_FLOAT_EQ(t->Duration(), 0.5f);
}

TEST(TweenTest, LinkKillsTheTweenWhenItsOwnerIsGone) {
    TweenManager m;
    bool alive = true;
    float value = 0.0f;
    int completed = 0;
    auto t = m.To<float>([&] { return value; }, [&](const float& v) { value = v; }, 1.0f, 1.0f);
    // The condition stands for the owner's life: once it is false, the tween ends without writing
    // another value or completing.
    t->SetLink([&] { return alive; }).OnComplete([&] { ++completed; });
    RunFrames(m, 5);
    alive = false;
    const float at = value;
    RunFrames(m, 100);
    EXPECT_FLOAT_EQ(value, at);
    EXPECT_FALSE(t->IsActive());
    EXPECT_EQ(completed, 0);
}

TEST(TweenTest, UnscaledTweensRunWhileTimeIsStopped) {
    TweenManager m;
    float scaled = 0.0f, unscaled = 0.0f;
    m.To<float>([&] { return scaled; }, [&](const float& v) { scaled = v; }, 1.0f, 0.5f);
    // Set to unscaled time by the argument below, so it ends after 0.5 s of the second step, while
    // the other tween gets steps of zero and stays at its start.
    m.To<float>([&] { return unscaled; }, [&](const float& v) { unscaled = v; }, 1.0f, 0.5f)
        ->SetUpdate(true);
    for (int i = 0; i < 40; ++i)
        m.Update(0.0f, kFrame);  // time scale 0
    EXPECT_FLOAT_EQ(scaled, 0.0f);
    EXPECT_FLOAT_EQ(unscaled, 1.0f);
    // The scaled tween is still waiting at this point, so this has something to remove.
    m.KillAll();
    EXPECT_EQ(m.ActiveCount(), 0u);
}

TEST(TweenTest, TextRevealsOneCharacterAtATime) {
    TweenManager m;
    std::string text;
    std::vector<std::string> seen;
    auto t = m.ToText([&] { return text; },
                      [&](const std::string& s) {
                          text = s;
                          // A character lasts about six frames here, so repeats are dropped and
                          // only changes are kept.
                          if (seen.empty() || seen.back() != s)
                              seen.push_back(s);
                      },
                      "Loading...", 1.0f);
    RunFrames(m, 61);
    EXPECT_EQ(text, "Loading...");
    ASSERT_GE(seen.size(), 10u);
    // The text is plain ASCII, where one more character is one more byte.
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].size(), seen[i - 1].size() + 1);
    // Code points, not bytes: a Chinese text never shows half a character.
    text.clear();
    // Four code points in eight bytes of UTF-8, three for each Chinese character. Cutting at half
    // the bytes would split the second one.
    m.ToText([&] { return text; }, [&](const std::string& s) { text = s; }, "击杀+1", 0.1f);
    RunFrames(m, 3);
    EXPECT_TRUE(text == "击" || text == "击杀" || text == "击杀+");
}

TEST(SequenceTest, RunsStepsInOrderAndChainsCallbacks) {
    TweenManager m;
    glm::vec3 pos(0.0f);
    std::vector<std::string> log;
    // Both steps share the getter, so the second can start from where the first has left the
    // position.
    auto get = [&] { return pos; };
    auto set = [&](const glm::vec3& v) { pos = v; };
    auto up = m.To<glm::vec3>(get, set, glm::vec3(1, 3, 1), 0.5f);
    auto down = m.To<glm::vec3>(get, set, glm::vec3(2, 0, 2), 0.1f);
    up->OnComplete([&] { log.push_back("up"); });
    down->OnComplete([&] { log.push_back("down"); });
    auto seq = m.NewSequence();
    seq->Append(up).Append(down).AppendCallback([&] { log.push_back("end"); });
    seq->OnComplete([&] { log.push_back("seq"); });
    // 0.5 s and 0.1 s; the callback takes no time.
    EXPECT_FLOAT_EQ(seq->Duration(), 0.6f);
    RunFrames(m, 20);
    // At 0.333 of 0.5 s a linear rise would be at about 2, so the default curve has to be ahead of
    // it.
    EXPECT_GT(pos.y, 2.0f);
    RunFrames(m, 30);
    EXPECT_EQ(pos, glm::vec3(2, 0, 2));
    // A step's own callback runs before the next step, and the sequence completes after its last
    // entry.
    EXPECT_EQ(log, (std::vector<std::string>{"up", "down", "end", "seq"}));
    EXPECT_EQ(m.ActiveCount(), 0u);
}

TEST(SequenceTest, KillStopsTheRemainingSteps) {
    TweenManager m;
    float value = 0.0f;
    int calls = 0;
    auto a = m.To<float>([&] { return value; }, [&](const float& v) { value = v; }, 1.0f, 0.2f);
    auto seq = m.NewSequence();
    seq->Append(a).AppendInterval(0.2f).AppendCallback([&] { ++calls; });
    // At 0.3 s the tween has ended and the interval, which lasts until 0.4 s, is under way.
    // Killing now must keep the callback from running, while the value stays at 1.
    RunFrames(m, 18);
    seq->Kill();
    RunFrames(m, 60);
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

}  // namespace
}  // namespace engine
