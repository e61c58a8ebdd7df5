#pragma once

#include <any>
#include <memory>

#include "engine/tween/tween.h"
#include "framework/entity/entity_logic.h"
#include "game/world/entities/placed_entity.h"
#include "game/world/properties/prop_property.h"

// A pick-up prop on the grid: it bobs, and the local player walking into it asks the server
// for it.
class PropEntity final : public PlacedEntity<PropEntity, PropProperty> {
public:
    static constexpr float kBobHeight = 0.5f;
    static constexpr float kBobSeconds = 1.0f;

    engine::TweenPtr tweenHandle;

    void OnShow(const std::any& userData) override;
    void OnHide(bool isShutdown, const std::any& userData) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void PlayAni();
};
