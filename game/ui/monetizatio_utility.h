#pragma once

#include <functional>
#include <string>

#include "engine/scene/component.h"
#include "framework/ads/ads_backend.h"

// The game's one wrapper around the advertising service: banner, plain and rewarded videos.
// A rewarded video watched to the end runs the callback the HUD gave, once per show.
class MonetizatioUtility final : public engine::Cloneable<MonetizatioUtility, engine::Component>,
                                 public framework::AdsListener {
public:
    static constexpr float BannerRetrySeconds = 0.5f;

    static MonetizatioUtility* Instance;

    // Empty: the build setting's identifier.
    std::string gameID;
    std::string rewardedPlacementId = "rewardedVideo";
    std::string bannerPlacementId = "banner";
    std::string placementId = "video";
    std::function<void()> onAdFinished;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Shows the rewarded video when its placement is ready; false in every case.
    bool ShowRewardedVideo();
    void SetRewardVideoCallback(std::function<void()> action);
    void ShowVideo();
    void ShowBanner();
    void HideBanner();

    bool RewardedReady() const;
    int Shows() const { return shows_; }
    int Rewards() const { return rewards_; }

    void OnAdsReady(const std::string& placementId) override;
    void OnAdsError(const std::string& message) override;
    void OnAdsStart(const std::string& placementId) override;
    void OnAdsFinish(const std::string& placementId, framework::AdsShowResult result) override;

private:
    framework::AdsBackend* backend_ = nullptr;
    engine::TimerId bannerAsk_ = 0;
    // Set by a rewarded show and spent by its end: a second end report grants nothing.
    bool rewardPending_ = false;
    int shows_ = 0;
    int rewards_ = 0;
};
