/*
 * Moves a progress bar towards a target that callers raise in steps, with an animated caption
 * beside it. Enabling the object resets bar and target; AddTargetValue then raises the target, and
 * Update lets the bar follow until it is full and the object is switched off. The caption tween
 * and the notices write to the same text, so the tween is stopped before anything else takes that
 * text over.
 */
#include "game/ui/ui_loading.h"

#include <algorithm>
#include <optional>

#include "engine/core/application.h"
#include "engine/scene/game_object.h"
#include "engine/tween/tween_manager.h"
#include "framework/resource/font_resolver.h"

void UILoading::Awake() {
    // The screen shows before the main font has loaded: texts without a font of their own take
    // the installed face the main font falls back to.
    std::optional<framework::FontFace> face;
    for (engine::Text* text : GetGameObject().GetComponentsInChildren<engine::Text>(true)) {
        if (!text->font.Empty()) {
            continue;
        }
        // The face is looked up once, at the first text that needs it; if there is none, the
        // remaining texts keep their empty font.
        if (!face) {
            face = framework::FontResolver::Match(framework::FontResolver::kFallbackFamily);
            if (!face) {
                break;
            }
        }
        text->font = engine::Font{face->file.string(), face->index};
    }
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
    // The step is per update, not per second: at the default 0.02, a target of 0.5 is reached from
    // zero in about 25 updates. The minimum keeps the bar from passing its target.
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
    // An earlier tween left running would keep writing into the text alongside the new one.
    StopCaption();
    text->text.clear();
    engine::TweenManager* tweens = App().services().Get<engine::TweenManager>();
    if (tweens == nullptr) {
        text->text = Caption;
        return;
    }
    // The tween's callbacks hold a reference instead of the raw pointer, so a text destroyed in
    // mid-animation is skipped.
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
    // Shares adding up to more than a full bar are capped: 0.8 plus 0.5 gives 1.0.
    targetValue = std::min(targetValue + value, 1.0f);
}

void UILoading::ShowFailure(const std::string& assetName) {
    ShowNotice("Loading failed: " + assetName);
}

void UILoading::ShowNotice(const std::string& notice) {
    // A caption still animating would overwrite the notice at its next step.
    StopCaption();
    if (engine::Text* text = loadingText.Get()) {
        text->text = notice;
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
