#pragma once

#include <any>
#include <cstdint>

#include "engine/render/camera.h"
#include "engine/scene/ref.h"
#include "game/world/entities/pawn_entity.h"

// The local player's pawn: shown by the game procedure, announced with PlayerEntityShow.
class PlayerEntity final : public PawnEntity {
public:
    engine::Ref<engine::Camera> mainCamera;
    bool bLive = false;

    bool IsLive() const override { return PawnEntity::IsLive() && bLive; }

    void OnShow(const std::any& userData) override;
    void SetLive(std::int32_t roleID) override;
};
