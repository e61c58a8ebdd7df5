#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/ads/ads_backend.h"

namespace framework {

// An advertising service that needs no network. Its own thread, on the game's clock as each
// poll gives it, makes the placements ready a set time after init and ends each show after a
// set time with a set result. With a person watching (windowed), Skip ends a show early, and
// a show that would finish waits for Close.
class SimulatedAdsBackend final : public AdsBackend {
public:
    enum class Outcome { Finished, Skipped, Failed, NeverReady };
    struct Options {
        Outcome outcome = Outcome::Finished;
        double showSeconds = 5.0;
        double readySeconds = 1.0;
        bool watched = false;
        // The placements configured in the service; every other one is never ready.
        std::vector<std::string> placements{"rewardedVideo", "banner", "video"};
    };

    // "finished", "skipped", "failed" or "never-ready".
    static std::optional<Outcome> ParseOutcome(const std::string& name);

    explicit SimulatedAdsBackend(Options options);
    // Joins the thread.
    ~SimulatedAdsBackend() override;
    SimulatedAdsBackend(const SimulatedAdsBackend&) = delete;
    SimulatedAdsBackend& operator=(const SimulatedAdsBackend&) = delete;

    void AddListener(AdsListener* listener) override;
    void RemoveListener(AdsListener* listener) override;
    void Initialize(const std::string& gameId, bool testMode) override;
    void SetBannerPosition(BannerPosition position) override;
    bool IsReady(const std::string& placementId) const override;
    void Show(const std::string& placementId) override;
    void ShowBanner(const std::string& placementId) override;
    void HideBanner(bool destroy) override;
    void Poll(double now) override;

    const Options& Settings() const { return options_; }
    bool BannerShown() const { return bannerShown_; }
    // The show on screen, if any, and its seconds left (0 once it waits for Close).
    std::optional<std::string> Showing() const;
    double SecondsLeft() const;
    // The show on screen has run and waits for a person's Close.
    bool AwaitingClose() const;
    // A person's buttons on the advert; ignored when they do not apply.
    void Skip();
    void Close();

private:
    using Report = std::function<void(AdsListener&)>;

    void Run();
    void Step();
    void QueueLocked(Report report);
    void EndShowLocked(AdsShowResult result);
    bool Known(const std::string& placementId) const;

    const Options options_;
    std::vector<AdsListener*> listeners_;  // main thread only
    bool bannerShown_ = false;             // main thread only

    // Everything below is shared with the thread, under the mutex.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Report> reports_;
    std::uint64_t polls_ = 0;
    double now_ = 0.0;
    bool started_ = false;
    bool stopping_ = false;
    bool ready_ = false;
    // Due times on the game's clock; a negative one is set by the thread at its next step.
    std::optional<double> readyAt_;
    std::optional<std::string> showing_;
    double showEnd_ = 0.0;
    bool awaitingClose_ = false;
    std::thread thread_;
};

}  // namespace framework
