/*
 * Replaces an ads service in tests: Show only records the placement, and Finish queues a report
 * that reaches the listener at the next Poll, so the test decides when an ad ends.
 */
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/ads/ads_backend.h"

// An ads service whose readiness and reports the test sets by hand.
struct FakeAds : framework::AdsBackend {
    // There is one slot: a second listener replaces the first, and removal empties it whichever
    // listener is passed.
    void AddListener(framework::AdsListener* l) override { listener = l; }
    void RemoveListener(framework::AdsListener*) override { listener = nullptr; }
    void Initialize(const std::string&, bool testMode) override { initTestMode = testMode; }
    void SetBannerPosition(framework::BannerPosition) override {}
    bool IsReady(const std::string&) const override { return ready; }
    void Show(const std::string& placement) override { shown.push_back(placement); }
    void ShowBanner(const std::string&) override {}
    void HideBanner(bool) override {}
    void Poll(double) override {
        for (const auto& report : queued) {
            if (listener != nullptr) {
                report(*listener);
            }
        }
        // Reports queued while no listener is set are dropped, not kept for a later one.
        queued.clear();
    }
    void Finish(const std::string& placement, framework::AdsShowResult result) {
        // Captures by copy, so the placement is still valid when Poll runs.
        queued.push_back([=](framework::AdsListener& l) { l.OnAdsFinish(placement, result); });
    }

    framework::AdsListener* listener = nullptr;
    bool ready = true;
    bool initTestMode = true;
    std::vector<std::string> shown;
    std::deque<std::function<void(framework::AdsListener&)>> queued;
};
