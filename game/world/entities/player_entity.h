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
    bool CanMove = false;

    bool IsLive() const { return Property != nullptr && Property->State == 0 && bLive; }

    void OnShow(const std::any& userData) override;
    void SetLive(std::int32_t roleID) override;

private:
    // Until the follow camera comes, the camera rig is set down once over the player.
    void PlaceCamera();
};
