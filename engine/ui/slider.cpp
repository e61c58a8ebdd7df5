/*
 * Keeps the value in range and mirrors it into the fill rectangle's anchors before listeners are
 * told.
 */
#include "engine/ui/slider.h"

#include <algorithm>

namespace engine {

void Slider::SetValue(float v) {
    // The bounds are ordered first because std::clamp needs low <= high; a reversed range works
    // too: from 10 to 0, the value 2.5 is normalised to 0.75.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (v == value)
        return;
    value = v;
    UpdateFill();
    auto calls = listeners_;
    for (auto& call : calls)
        call(value);
}

float Slider::NormalizedValue() const {
    if (maxValue == minValue)
        return 0.0f;
    // Clamped again because value can be written directly, bypassing SetValue.
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::AddListener(std::function<void(float)> onValueChanged) {
    if (onValueChanged)
        listeners_.push_back(std::move(onValueChanged));
}

void Slider::UpdateFill() {
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin = {0.0f, 0.0f};
        fill->anchorMax = {NormalizedValue(), 1.0f};
        fill->anchoredPosition = {0.0f, 0.0f};
        fill->sizeDelta = {0.0f, 0.0f};
    }
}

}  // namespace engine
