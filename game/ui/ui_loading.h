#pragma once

#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

// The loading screen: a bar that climbs towards the shares the procedures add and hides the
// screen once it is full.
class UILoading final : public engine::Cloneable<UILoading> {
public:
    static constexpr const char* Caption = "Loading...";
    static constexpr float CaptionSeconds = 1.0f;

    // Set in the layout.
    engine::Ref<engine::Slider> slider;
    bool hideOnAwak = true;
    engine::Ref<engine::Text> loadingText;
    float growthRate = 0.02f;
    float targetValue = 0.0f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Show();
    // Ignored while the screen is hidden.
    void AddTargetValue(float value);
    // Says under the bar which asset failed, so that a player sees why start-up waits.
    void ShowFailure(const std::string& assetName);
    // In place of the caption, until the next Show.
    void ShowNotice(const std::string& text);

    bool Visible() const;
    float Value() const;
    std::string CaptionText() const;

private:
    void StopCaption();

    std::shared_ptr<engine::Tween> caption_;
};
