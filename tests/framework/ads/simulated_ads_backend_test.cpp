/*
 * Drives the simulated adverts backend on a made-up clock and checks what its listener hears. Each
 * test builds a backend through Make, then moves time forward by polling it, which is also how
 * reports get from the backend's own thread to the Recorder. Assertions read either the backend's
 * state or the recorded lines. Since the two can change at different moments, some tests poll once
 * more before looking at the lines.
 */
#include "framework/ads/simulated_ads_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using framework::AdsShowResult;
using framework::SimulatedAdsBackend;
using Outcome = SimulatedAdsBackend::Outcome;

// Records what it is told and on which thread.
struct Recorder : framework::AdsListener {
    void OnAdsReady(const std::string& p) override { Note("ready " + p); }
    void OnAdsError(const std::string& m) override { Note("error " + m); }
    void OnAdsStart(const std::string& p) override { Note("start " + p); }
    // The result's numeric value picks the word, so the table must keep the order of
    // AdsShowResult: failed 0, skipped 1, finished 2.
    void OnAdsFinish(const std::string& p, AdsShowResult r) override {
        static const char* names[] = {"failed", "skipped", "finished"};
        Note("finish " + p + " " + names[static_cast<int>(r)]);
    }
    // Lines and threads grow together, so entry i of one belongs to entry i of the other.
    void Note(std::string line) {
        lines.push_back(std::move(line));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<std::string> lines;
    std::vector<std::thread::id> threads;
};

class SimulatedAdsBackendTest : public testing::Test {
protected:
    // Assigning the new backend destroys any earlier one, so a test may call this repeatedly. The
    // delays are in the game time passed to Poll, not in real seconds.
    void Make(Outcome outcome, bool watched = false) {
        SimulatedAdsBackend::Options options;
        options.outcome = outcome;
        options.readySeconds = 0.5;
        options.showSeconds = 2.0;
        options.watched = watched;
        backend = std::make_unique<SimulatedAdsBackend>(options);
        backend->AddListener(&recorder);
        backend->Initialize("game", false);
    }
    // Polls like a 100 fps frame loop until the condition holds or the game time is over;
    // the backend's thread is given a moment after each poll.
    bool PollUntil(const std::function<bool()>& done, double seconds = 5.0) {
        // The end is fixed once, on entry. The condition is tested before each frame and once more
        // after the loop, so success on the very last poll still counts.
        for (const double end = now + seconds; !done() && now < end;) {
            Frame();
        }
        return done();
    }
    void Frame() {
        // At 0.01 s a poll, the default 5 s limit is about 500 polls, while real time only passes
        // in the short sleeps.
        now += 0.01;
        backend->Poll(now);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    bool Heard(const std::string& line) {
        return std::find(recorder.lines.begin(), recorder.lines.end(), line) !=
               recorder.lines.end();
    }

    // Declared before the backend, so it is destroyed after it and the listener the backend holds
    // stays valid to the end.
    Recorder recorder;
    std::unique_ptr<SimulatedAdsBackend> backend;
    double now = 0.0;
};

TEST(SimulatedAdsOutcomeTest, TheFourNamesParseAndNothingElse) {
    EXPECT_EQ(SimulatedAdsBackend::ParseOutcome("finished"), Outcome::Finished);
    EXPECT_EQ(SimulatedAdsBackend::ParseOutcome("skipped"), Outcome::Skipped);
    EXPECT_EQ(SimulatedAdsBackend::ParseOutcome("failed"), Outcome::Failed);
    EXPECT_EQ(SimulatedAdsBackend::ParseOutcome("never-ready"), Outcome::NeverReady);
    // Matching is case-sensitive, and an unknown name gives no value rather than a default
    // outcome.
    EXPECT_EQ(SimulatedAdsBackend::ParseOutcome("Finished"), std::nullopt);
}

TEST_F(SimulatedAdsBackendTest, ReportsWaitForThePollAndReachTheListenerOnThePollingThread) {
    Make(Outcome::Finished);
    EXPECT_FALSE(backend->IsReady("rewardedVideo"));
    // About 40 polls reach 0.4 s, short of the 0.5 s set in Make, so readiness here would be too
    // early.
    EXPECT_FALSE(PollUntil([&] { return backend->IsReady("rewardedVideo"); }, 0.4))
        << "ready after 0.5 s of game time";
    ASSERT_TRUE(PollUntil([&] { return backend->IsReady("rewardedVideo"); }));
    EXPECT_FALSE(backend->IsReady("elsewhere")) << "only configured placements";
    // Readiness can be seen before its report has been handed over; one more poll delivers it.
    Frame();
    ASSERT_TRUE(Heard("ready rewardedVideo"));
    for (const std::thread::id id : recorder.threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST_F(SimulatedAdsBackendTest, AShowIsUnreadyWhileOnAndEndsWithTheSetResult) {
    const std::vector<std::pair<Outcome, std::string>> cases = {{Outcome::Finished, "finished"},
                                                                {Outcome::Skipped, "skipped"},
                                                                {Outcome::Failed, "failed"}};
    for (const auto& [outcome, name] : cases) {
        // Assigned in place, so the address held by the backend from the previous round stays good
        // while that backend is still alive. Clearing the lines keeps an earlier round's reports
        // from satisfying this one.
        recorder = Recorder();
        now = 0.0;
        Make(outcome);
        ASSERT_TRUE(PollUntil([&] { return backend->IsReady("rewardedVideo"); })) << name;
        backend->Show("rewardedVideo");
        EXPECT_FALSE(backend->IsReady("rewardedVideo")) << name;
        ASSERT_TRUE(PollUntil([&] { return Heard("finish rewardedVideo " + name); })) << name;
        EXPECT_TRUE(Heard("start rewardedVideo")) << name;
        EXPECT_TRUE(PollUntil([&] { return backend->IsReady("rewardedVideo"); }))
            << name << ": ready again after the show";
    }
}

TEST_F(SimulatedAdsBackendTest, NeverReadyShowsNothing) {
    Make(Outcome::NeverReady);
    // Runs the full 5 s, ten times the ready delay, because the condition is expected never to
    // hold.
    EXPECT_FALSE(PollUntil([&] { return backend->IsReady("rewardedVideo"); }));
    // Showing an unready placement still gets an answer: a failed finish, with no start before it.
    backend->Show("video");
    Frame();
    EXPECT_TRUE(Heard("finish video failed"));
    EXPECT_FALSE(Heard("start video"));
}

TEST_F(SimulatedAdsBackendTest, WatchedSkipEndsEarlyAndAFinishWaitsForClose) {
    Make(Outcome::Finished, true);
    ASSERT_TRUE(PollUntil([&] { return backend->IsReady("rewardedVideo"); }));
    backend->Show("rewardedVideo");
    // Close comes while the advert still has time left and must not end it; the skipped result
    // below shows that Skip did.
    backend->Close();
    backend->Skip();
    ASSERT_TRUE(PollUntil([&] { return Heard("finish rewardedVideo skipped"); }));
    EXPECT_FALSE(backend->Showing());

    ASSERT_TRUE(PollUntil([&] { return backend->IsReady("rewardedVideo"); }));
    backend->Show("rewardedVideo");
    // The exact comparison needs SecondsLeft to stop at 0.0 and not run below it.
    ASSERT_TRUE(PollUntil([&] { return backend->SecondsLeft() == 0.0; }));
    // The condition is never true, so this simply lets another second of game time pass.
    PollUntil([] { return false; }, 1.0);
    EXPECT_FALSE(Heard("finish rewardedVideo finished")) << "a person closes the advert";
    EXPECT_EQ(backend->Showing(), "rewardedVideo");
    // With the time used up, Skip must have no effect, leaving Close to finish the advert. The
    // single skipped line counted below is from the first advert, as the recorder is not cleared
    // in between.
    backend->Skip();
    backend->Close();
    Frame();
    EXPECT_TRUE(Heard("finish rewardedVideo finished"));
    EXPECT_EQ(std::count(recorder.lines.begin(), recorder.lines.end(),
                         std::string("finish rewardedVideo skipped")),
              1)
        << "Skip at the end changes nothing";
}

}  // namespace
