#pragma once

#include <string>

namespace framework {

enum class AdsShowResult { Failed, Skipped, Finished };

enum class BannerPosition { BottomCenter, TopCenter };

// What an advertising service reports. Always called on the main thread, from Poll.
class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void OnAdsReady(const std::string& placementId) = 0;
    virtual void OnAdsError(const std::string& message) = 0;
    virtual void OnAdsStart(const std::string& placementId) = 0;
    virtual void OnAdsFinish(const std::string& placementId, AdsShowResult result) = 0;
};

// An advertising service with banners and full-screen videos in named placements. A backend
// may work on threads of its own; its reports wait in a queue until the main thread polls.
class AdsBackend {
public:
    virtual ~AdsBackend() = default;
    virtual void AddListener(AdsListener* listener) = 0;
    virtual void RemoveListener(AdsListener* listener) = 0;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    virtual void SetBannerPosition(BannerPosition position) = 0;
    virtual bool IsReady(const std::string& placementId) const = 0;
    virtual void Show(const std::string& placementId) = 0;
    virtual void ShowBanner(const std::string& placementId) = 0;
    virtual void HideBanner(bool destroy) = 0;
    // Once a frame, with the game's unscaled seconds since start: hands the queued reports to
    // the listeners, oldest first. A backend that keeps time keeps the game's.
    virtual void Poll(double now) = 0;
};

}  // namespace framework
