#pragma once

#include <cstdint>
#include <functional>

#include "engine/input/pointer_handler.h"
#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/steering_mixer.h"

// The on-screen stick: turns a finger on its touch area into a unit screen direction (x
// right, y up, which the pawn reads as world +z) and reports each change, and the release, to
// one receiver. Keys and a gamepad on the same object steer through the same receiver, and so
// does a script's `stick`, which drives the pointer path. Positions are screen pixels.
class Joystick final : public engine::Cloneable<Joystick>, public engine::PointerHandler {
public:
    using MoveCallback = SteeringMixer::Receiver;

    // The knob that follows the finger; set in the layout.
    engine::Ref<engine::RectTransform> followerTran;
    float moveMaxRadius = 128.0f;
    engine::Vector2 originCenternPoint{0.0f};
    engine::Vector2 currentDirection{0.0f};

    // A later call replaces the receiver.
    void RegisterMoveCallBack(MoveCallback callback);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnDrag(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;

    // A vector longer than 0.00001 at unit length, anything shorter as (0, 0).
    static engine::Vector2 Normalize(const engine::Vector2& v);

private:
    void MoveKnob(const engine::Vector2& screen);
    void FollowScript();
    void ReleaseSiblings();

    SteeringMixer mixer_;
    bool activated_ = false;
    bool originRead_ = false;
    std::uint64_t activationFrame_ = 0;
    bool fingerDown_ = false;
    bool scriptHeld_ = false;
    engine::Vector2 scriptDirection_{0.0f};
};
