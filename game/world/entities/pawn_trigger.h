#pragma once

#include "engine/scene/component.h"

// On a pawn's trigger object: hands what enters the trigger to the pawn above it.
class PawnTrigger final : public engine::Cloneable<PawnTrigger> {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};
