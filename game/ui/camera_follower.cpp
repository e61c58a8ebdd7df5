/*
 * Moves the camera towards a point above and behind a pawn, covering part of the remaining
 * distance on each fixed step. Awake fixes the tilt and derives zOffset from the starting height,
 * and the following methods reuse that value. Without a live pawn the following stops and the
 * camera stays where it is.
 */
#include "game/ui/camera_follower.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/scene/game_object.h"

void CameraFollower::Awake() {
    engine::Transform& camera = GetTransform();
    engine::Vector3 position = camera.Position();
    position.y = cameraHeight;
    camera.SetPosition(position);
    // The default height of 30 gives 30 * 0.46630767, about 13.99 units behind the pawn.
    zOffset = position.y * kOffsetPerHeight;
    camera.SetEulerAngles({65.0f, 0.0f, 0.0f});
}

void CameraFollower::FixedUpdate() {
    const engine::Transform* pawn = playerTransform.Get();
    if (pawn == nullptr) {
        return;
    }
    const engine::Vector3 at = pawn->Position();
    const engine::Vector3 goal{at.x, cameraHeight + at.y, at.z - zOffset};
    engine::Transform& camera = GetTransform();
    // The cap at 1 keeps a long step from overshooting the goal; a 0.02 s step gives t = 0.06.
    const float t = std::min(1.0f, kFollowRate * GetTime().FixedDeltaTime());
    camera.SetPosition(engine::vec3::Lerp(camera.Position(), goal, t));
}

void CameraFollower::SetPlayerTransform(engine::GameObject& playerObject) {
    playerTransform = &playerObject.GetTransform();
    const engine::Vector3 at = playerObject.GetTransform().Position();
    GetTransform().SetPosition({at.x, cameraHeight, at.z});
}

void CameraFollower::SetCameraHeight(float value) {
    const engine::Transform* pawn = playerTransform.Get();
    engine::Transform& camera = GetTransform();
    const engine::Vector3 at = pawn != nullptr ? pawn->Position() : camera.Position();
    cameraHeight = (pawn != nullptr ? at.y : 0.0f) + value;
    camera.SetPosition({at.x, cameraHeight, at.z});
}

// Skips the glide: x and z jump to the goal while the camera keeps its present y.
void CameraFollower::FollowerRoleImmediately() {
    const engine::Transform* pawn = playerTransform.Get();
    if (pawn == nullptr) {
        return;
    }
    const engine::Vector3 at = pawn->Position();
    engine::Transform& camera = GetTransform();
    camera.SetPosition({at.x, camera.Position().y, at.z - zOffset});
}
