/*
 * Plays an advertising service as a small state machine shared by two threads. Poll, on the main
 * thread, stores the game's time, takes the queued reports and wakes the worker, whose Run calls
 * Step once to advance the state. The cycle is waiting, ready, showing and, after the show ends,
 * waiting again. Changes reach listeners only as queued reports, which the next Poll delivers.
 * Times start as -1.0, meaning that the worker fills them in from the clock at its next step.
 */
#include "framework/ads/simulated_ads_backend.h"

#include <algorithm>

#include "engine/core/log.h"

namespace framework {

namespace {

// More reports than this waiting means nobody polls; the oldest are dropped.
constexpr std::size_t kMaxQueuedReports = 256;

// NeverReady has no result of its own and maps to Failed.
AdsShowResult ResultOf(SimulatedAdsBackend::Outcome outcome) {
    switch (outcome) {
        case SimulatedAdsBackend::Outcome::Finished:
            return AdsShowResult::Finished;
        case SimulatedAdsBackend::Outcome::Skipped:
            return AdsShowResult::Skipped;
        case SimulatedAdsBackend::Outcome::Failed:
        case SimulatedAdsBackend::Outcome::NeverReady:
            break;
    }
    return AdsShowResult::Failed;
}

}  // namespace

std::optional<SimulatedAdsBackend::Outcome> SimulatedAdsBackend::ParseOutcome(
    const std::string& name) {
    static const std::pair<const char*, Outcome> names[] = {{"finished", Outcome::Finished},
                                                            {"skipped", Outcome::Skipped},
                                                            {"failed", Outcome::Failed},
                                                            {"never-ready", Outcome::NeverReady}};
    for (const auto& [text, outcome] : names) {
        if (name == text) {
            return outcome;
        }
    }
    return std::nullopt;
}

SimulatedAdsBackend::SimulatedAdsBackend(Options options) : options_(std::move(options)) {}

SimulatedAdsBackend::~SimulatedAdsBackend() {
    {
        // The flag changes under the mutex so that the worker cannot check it, find it false and
        // then miss the wake-up before it sleeps.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Not joinable if Initialize was never called.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SimulatedAdsBackend::AddListener(AdsListener* listener) {
    if (listener != nullptr) {
        listeners_.push_back(listener);
    }
}

void SimulatedAdsBackend::RemoveListener(AdsListener* listener) {
    std::erase(listeners_, listener);
}

void SimulatedAdsBackend::Initialize(const std::string& gameId, bool testMode) {
    std::lock_guard lock(mutex_);
    // A second call must stop here: assigning a new thread over a joinable one terminates the
    // program.
    if (started_) {
        return;
    }
    started_ = true;
    spdlog::info("ads: simulated service for game {}{}", gameId, testMode ? " (test mode)" : "");
    // With NeverReady the thread still runs, but readyAt_ stays empty and Step never sets ready_.
    if (options_.outcome != Outcome::NeverReady) {
        readyAt_ = -1.0;
    }
    thread_ = std::thread([this] { Run(); });
}

void SimulatedAdsBackend::SetBannerPosition(BannerPosition) {}

bool SimulatedAdsBackend::Known(const std::string& placementId) const {
    return std::find(options_.placements.begin(), options_.placements.end(), placementId) !=
           options_.placements.end();
}

bool SimulatedAdsBackend::IsReady(const std::string& placementId) const {
    std::lock_guard lock(mutex_);
    return ready_ && Known(placementId);
}

void SimulatedAdsBackend::Show(const std::string& placementId) {
    std::lock_guard lock(mutex_);
    // A refused show is reported as Failed through the queue, so the listener hears of it from
    // Poll and not from inside its own call to Show.
    if (showing_ || !ready_ || !Known(placementId)) {
        QueueLocked(
            [placementId](AdsListener& l) { l.OnAdsFinish(placementId, AdsShowResult::Failed); });
        return;
    }
    // There is one ready flag for all placements: starting a show in one makes the others unready
    // too.
    ready_ = false;
    showing_ = placementId;
    showEnd_ = -1.0;
    awaitingClose_ = false;
    QueueLocked([placementId](AdsListener& l) { l.OnAdsStart(placementId); });
}

void SimulatedAdsBackend::ShowBanner(const std::string&) {
    bannerShown_ = true;
}

void SimulatedAdsBackend::HideBanner(bool) {
    bannerShown_ = false;
}

void SimulatedAdsBackend::Poll(double now) {
    std::deque<Report> due;
    {
        // The reports are moved out under the lock and delivered after it is released. A listener
        // may call Show or IsReady, which lock the same non-recursive mutex. Whatever it queues
        // waits for the next Poll.
        std::lock_guard lock(mutex_);
        now_ = now;
        ++polls_;
        due.swap(reports_);
    }
    wake_.notify_all();
    for (Report& report : due) {
        // A copy: a listener may remove itself while it is told.
        const std::vector<AdsListener*> listeners = listeners_;
        for (AdsListener* listener : listeners) {
            report(*listener);
        }
    }
}

std::optional<std::string> SimulatedAdsBackend::Showing() const {
    std::lock_guard lock(mutex_);
    return showing_;
}

double SimulatedAdsBackend::SecondsLeft() const {
    std::lock_guard lock(mutex_);
    if (!showing_ || awaitingClose_) {
        return 0.0;
    }
    // The worker has not stamped the end time yet, so the full length is still to come.
    if (showEnd_ < 0.0) {
        return options_.showSeconds;
    }
    return std::max(0.0, showEnd_ - now_);
}

bool SimulatedAdsBackend::AwaitingClose() const {
    std::lock_guard lock(mutex_);
    return showing_.has_value() && awaitingClose_;
}

void SimulatedAdsBackend::Skip() {
    std::lock_guard lock(mutex_);
    // Once the show waits for Close it can no longer be skipped.
    if (showing_ && !awaitingClose_) {
        EndShowLocked(AdsShowResult::Skipped);
    }
}

void SimulatedAdsBackend::Close() {
    std::lock_guard lock(mutex_);
    if (showing_ && awaitingClose_) {
        EndShowLocked(AdsShowResult::Finished);
    }
}

void SimulatedAdsBackend::Run() {
    std::unique_lock lock(mutex_);
    std::uint64_t seen = polls_;
    while (true) {
        // The poll counter guards against spurious wake-ups. If several polls pass before the
        // worker gets the lock, they merge into one step with the latest time.
        wake_.wait(lock, [&] { return stopping_ || polls_ != seen; });
        if (stopping_) {
            return;
        }
        seen = polls_;
        Step();
    }
}

// With the mutex held: what the game's clock has brought about since the last poll.
void SimulatedAdsBackend::Step() {
    // With readySeconds at 1.0 and a first step at time 10.0, this gives 11.0, and the placements
    // become ready at the first step with now_ at 11.0 or later.
    if (readyAt_ && *readyAt_ < 0.0) {
        readyAt_ = now_ + options_.readySeconds;
    }
    if (readyAt_ && now_ >= *readyAt_) {
        readyAt_.reset();
        ready_ = true;
        for (const std::string& placement : options_.placements) {
            QueueLocked([placement](AdsListener& l) { l.OnAdsReady(placement); });
        }
    }
    if (!showing_ || awaitingClose_) {
        return;
    }
    if (showEnd_ < 0.0) {
        showEnd_ = now_ + options_.showSeconds;
    }
    if (now_ >= showEnd_) {
        // Only a watched show set to finish stays on screen. It keeps showing_ set until Close
        // ends it; the other cases end here.
        if (options_.watched && options_.outcome == Outcome::Finished) {
            awaitingClose_ = true;
        } else {
            EndShowLocked(ResultOf(options_.outcome));
        }
    }
}

void SimulatedAdsBackend::QueueLocked(Report report) {
    reports_.push_back(std::move(report));
    if (reports_.size() > kMaxQueuedReports) {
        reports_.pop_front();
    }
}

// Needs the mutex held and a show in progress, since it dereferences showing_.
void SimulatedAdsBackend::EndShowLocked(AdsShowResult result) {
    // Copied first because the reset below destroys the string.
    const std::string placement = *showing_;
    showing_.reset();
    awaitingClose_ = false;
    QueueLocked([placement, result](AdsListener& l) { l.OnAdsFinish(placement, result); });
    // Restarts the wait, so the placements become ready again readySeconds after the worker's next
    // step, whatever the result was.
    readyAt_ = -1.0;
}

}  // namespace framework
