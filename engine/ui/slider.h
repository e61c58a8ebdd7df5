#pragma once

#include <functional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// A value between minValue and maxValue shown by a fill rectangle that stretches from the
// left to the value's share of its parent: the loading bar and other progress bars.
class Slider final : public Cloneable<Slider> {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    // Written directly (a template) it is shown from the next frame, without notification.
    float value = 0.0f;
    Ref<RectTransform> fillRect;

    // Clamped; listeners hear only real changes.
    void SetValue(float v);
    float NormalizedValue() const;
    void AddListener(std::function<void(float)> onValueChanged);

    void Awake() override { UpdateFill(); }
    void LateUpdate() override { UpdateFill(); }

private:
    void UpdateFill();
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace engine
