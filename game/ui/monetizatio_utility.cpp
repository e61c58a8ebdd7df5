/*
 * Connects the game to the advertising backend. The component finds the service at start,
 * registers itself as a listener and polls it each frame, and show requests go straight to the
 * backend. The outcome returns through the listener methods, where a finished rewarded show runs
 * the callback stored earlier. Without a backend the requests show nothing, so callers need no
 * check of their own.
 */
#include "game/ui/monetizatio_utility.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "game/services/build_settings.h"

MonetizatioUtility* MonetizatioUtility::Instance = nullptr;

void MonetizatioUtility::Awake() {
    Instance = this;
}

void MonetizatioUtility::Start() {
    backend_ = App().services().Get<framework::AdsBackend>();
    if (backend_ == nullptr) {
        spdlog::warn("MonetizatioUtility: no advertising service; videos are never ready");
        return;
    }
    if (gameID.empty()) {
        if (const BuildSettings* build = App().services().Get<BuildSettings>()) {
            gameID = build->adsGameId;
        }
    }
    // Registered before Initialize, so a report made during initialization already has a listener.
    backend_->AddListener(this);
    backend_->Initialize(gameID, false);
    backend_->SetBannerPosition(framework::BannerPosition::BottomCenter);
}

void MonetizatioUtility::Update() {
    if (backend_ != nullptr) {
        backend_->Poll(GetTime().UnscaledTimeSinceStart());
    }
}

void MonetizatioUtility::OnDestroy() {
    if (backend_ != nullptr) {
        backend_->RemoveListener(this);
    }
    // Only the current instance clears the pointer; destroying an older one leaves a newer one
    // reachable.
    if (Instance == this) {
        Instance = nullptr;
    }
}

bool MonetizatioUtility::ShowRewardedVideo() {
    if (backend_ != nullptr && backend_->IsReady(rewardedPlacementId)) {
        // Set before Show, so an end reported from inside that call still finds the reward
        // pending.
        rewardPending_ = true;
        ++shows_;
        backend_->Show(rewardedPlacementId);
    }
    return false;
}

void MonetizatioUtility::SetRewardVideoCallback(std::function<void()> action) {
    onAdFinished = std::move(action);
}

void MonetizatioUtility::ShowVideo() {
    if (backend_ != nullptr) {
        ++shows_;
        backend_->Show(placementId);
    }
}

void MonetizatioUtility::ShowBanner() {
    if (backend_ == nullptr || bannerAsk_ != 0) {
        return;
    }
    // Asks with no initial delay, then every half second, until the banner is ready. The nonzero
    // timer id also blocks a second ask.
    bannerAsk_ = InvokeRepeating(0.0f, BannerRetrySeconds, [this] {
        if (backend_->IsReady(bannerPlacementId)) {
            backend_->ShowBanner(bannerPlacementId);
            CancelInvoke(bannerAsk_);
            bannerAsk_ = 0;
        }
    });
}

void MonetizatioUtility::HideBanner() {
    // A banner still being waited for must be cancelled too, or it would appear after being
    // hidden.
    CancelInvoke(bannerAsk_);
    bannerAsk_ = 0;
    if (backend_ != nullptr) {
        backend_->HideBanner(false);
    }
}

bool MonetizatioUtility::RewardedReady() const {
    return backend_ != nullptr && backend_->IsReady(rewardedPlacementId);
}

void MonetizatioUtility::OnAdsReady(const std::string&) {}

void MonetizatioUtility::OnAdsError(const std::string& message) {
    spdlog::error("{}", message);
}

void MonetizatioUtility::OnAdsStart(const std::string&) {}

void MonetizatioUtility::OnAdsFinish(const std::string& placement,
                                     framework::AdsShowResult result) {
    if (placement != rewardedPlacementId) {
        spdlog::error("{}", placement);
        return;
    }
    const bool granted = rewardPending_ && result == framework::AdsShowResult::Finished;
    // Cleared before the callback runs, so a callback that starts another rewarded show keeps its
    // new flag.
    rewardPending_ = false;
    if (granted && onAdFinished) {
        ++rewards_;
        onAdFinished();
    }
}
