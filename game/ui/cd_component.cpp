#include "game/ui/cd_component.h"

void CDComponent::Awake() {
    fillImage = GetComponent<engine::Image>();
    if (engine::Image* image = fillImage.Get()) {
        image->fillAmount = 0.0f;
    }
}

void CDComponent::StartCounter(float cdTime) {
    if (engine::Button* button = curBtn.Get()) {
        button->interactable = false;
    }
    if (engine::Image* image = fillImage.Get()) {
        image->SetEnabled(true);
        image->fillAmount = 1.0f;
    }
    // Single precision throughout: 150 steps of speed leave a sliver, so the fill runs out on
    // the 151st tick, 15.0 s after the first for 15 s at 0.1 s.
    speed = (1.0f / cdTime) * updateRate;
    if (tick_ != 0) {
        CancelInvoke(tick_);
    }
    tick_ = InvokeRepeating(0.0f, updateRate, [this] { Tick(); });
}

float CDComponent::FillAmount() const {
    const engine::Image* image = fillImage.Get();
    return image != nullptr ? image->fillAmount : 0.0f;
}

void CDComponent::Tick() {
    engine::Image* image = fillImage.Get();
    if (image == nullptr) {
        Stop();
        return;
    }
    image->fillAmount -= speed;
    if (image->fillAmount <= 0.0f) {
        Stop();
    }
}

void CDComponent::Stop() {
    CancelInvoke(tick_);
    tick_ = 0;
    if (engine::Button* button = curBtn.Get()) {
        button->interactable = true;
    }
    if (engine::Image* image = fillImage.Get()) {
        image->SetEnabled(false);
    }
}
