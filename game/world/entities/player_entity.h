#pragma once

#include <any>
#include <cstdint>

#include "engine/audio/audio_listener.h"
#include "engine/render/camera.h"
#include "engine/scene/ref.h"
#include "game/world/entities/pawn_entity.h"

// The local player's pawn: shown by the game procedure, announced with PlayerEntityShow,
// heard through and followed by the camera.
class PlayerEntity final : public PawnEntity {
public:
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::AudioListener> listener;
    bool bLive = false;

    bool IsLive() const override { return PawnEntity::IsLive() && bLive; }

    void OnShow(const std::any& userData) override;
    void OnHide(bool isShutdown, const std::any& userData) override;
    void OnUpdate(float elapsedSeconds, float realElapsedSeconds) override;
    void OnPropertyChange(const std::string& propName, const PropertyValue& newValue,
                          const std::optional<PropertyValue>& oldValue) override;
    void SetLive(std::int32_t roleID) override;

    void DropBoom();
    // The kill notice, for a touch of a frozen pawn by a normal player: the only touch that
    // can break a shield.
    void KillOther(const PawnEntity& touched);

private:
    void DevelopmentKeys();
};
