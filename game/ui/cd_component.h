#pragma once

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

// The cooldown overlay of a button: its image's fill is the share of the cooldown left, and
// the button stays locked until the fill runs out.
class CDComponent final : public engine::Cloneable<CDComponent, engine::Component> {
public:
    float updateRate = 0.1f;
    // Set in the layout or by SetButton; without one only the overlay runs.
    engine::Ref<engine::Button> curBtn;
    engine::Ref<engine::Image> fillImage;
    float speed = 0.0f;

    void Awake() override;

    void SetButton(engine::Button* button) { curBtn = button; }
    // A second start while running replaces the running tick, so one cooldown never ticks twice.
    void StartCounter(float cdTime);
    // Ends a running cooldown at once: the button unlocked, the overlay off.
    void Stop();
    bool IsRunning() const { return tick_ != 0; }
    float FillAmount() const;

private:
    void Tick();

    engine::TimerId tick_ = 0;
};
