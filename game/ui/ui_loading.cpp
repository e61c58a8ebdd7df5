#include "game/ui/ui_loading.h"

#include <algorithm>

#include "engine/core/application.h"
#include "engine/scene/game_object.h"
#include "engine/tween/tween_manager.h"

void UILoading::Awake() {
    if (hideOnAwak) {
        GetGameObject().SetActive(false);
    }
}

void UILoading::OnEnable() {
    targetValue = 0.0f;
    if (engine::Slider* bar = slider.Get()) {
        bar->SetValue(0.0f);
    }
}

void UILoading::OnDisable() {
    StopCaption();
}

void UILoading::Update() {
    engine::Slider* bar = slider.Get();
    if (bar == nullptr || bar->value >= targetValue) {
        return;
    }
    bar->SetValue(std::min(bar->value + growthRate, targetValue));
    if (bar->value >= 1.0f) {
        GetGameObject().SetActive(false);
    }
}

void UILoading::Show() {
    GetGameObject().SetActive(true);
    engine::Text* text = loadingText.Get();
    if (text == nullptr) {
        return;
    }
    StopCaption();
    text->text.clear();
    engine::TweenManager* tweens = App().services().Get<engine::TweenManager>();
    if (tweens == nullptr) {
        text->text = Caption;
        return;
    }
    engine::Ref<engine::Text> target(text);
    caption_ = tweens->ToText([target] { return target ? target->text : std::string(); },
                              [target](const std::string& value) {
                                  if (target) {
                                      target->text = value;
                                  }
                              },
                              Caption, CaptionSeconds);
    caption_->SetLink([target] { return static_cast<bool>(target); });
}

void UILoading::AddTargetValue(float value) {
    if (!Visible()) {
        return;
    }
    targetValue = std::min(targetValue + value, 1.0f);
}

void UILoading::ShowFailure(const std::string& assetName) {
    StopCaption();
    if (engine::Text* text = loadingText.Get()) {
        text->text = "Loading failed: " + assetName;
    }
}

bool UILoading::Visible() const {
    return GetGameObject().ActiveInHierarchy();
}

float UILoading::Value() const {
    const engine::Slider* bar = slider.Get();
    return bar != nullptr ? bar->value : 0.0f;
}

std::string UILoading::CaptionText() const {
    const engine::Text* text = loadingText.Get();
    return text != nullptr ? text->text : std::string();
}

void UILoading::StopCaption() {
    if (caption_) {
        caption_->Kill();
        caption_.reset();
    }
}
