#pragma once

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"

namespace engine {
class GameObject;
}

// On the game camera: looks down at 65 degrees from a fixed height and glides after the pawn
// it was given, keeping the pawn at the centre of the view.
class CameraFollower final : public engine::Cloneable<CameraFollower> {
public:
    // tan 25 degrees: how far ahead of its foot a camera pitched 65 degrees down looks.
    static constexpr float kOffsetPerHeight = 0.46630767f;
    static constexpr float kFollowRate = 3.0f;

    engine::Ref<engine::Transform> playerTransform;
    // Set in the asset.
    float cameraHeight = 30.0f;
    float zOffset = 0.0f;

    void Awake() override;
    void FixedUpdate() override;

    void SetPlayerTransform(engine::GameObject& playerObject);
    // The height above the pawn; the distance behind it stays.
    void SetCameraHeight(float value);
    void FollowerRoleImmediately();
    bool Following() const { return static_cast<bool>(playerTransform); }
};
