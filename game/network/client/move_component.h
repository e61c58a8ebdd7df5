#pragma once

#include <optional>
#include <utility>

#include "engine/math/math.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/component.h"
#include "game/network/client/move_data.h"
#include "game/network/client/move_owner.h"
#include "game/network/client/sync_buffer.h"

namespace ptm {
class MoveUpdate;
}  // namespace ptm

// Moves a pawn: the local player's from the stick, reporting to the server with MoveReq;
// every other pawn from the MoveUpdates the server relays, through its SyncBuffer.
class MoveComponent final : public engine::Cloneable<MoveComponent> {
public:
    static constexpr float minSyncDist = 0.05f;
    static constexpr float syncRate = 0.06666667f;

    // Called at every show of the pawn, which may come from the pool.
    MoveComponent& Init(bool isPlayer, MoveOwner* pawn);
    // The stick's receiver: drt is the screen direction (y up is world +z).
    void LocalMoveCallback(const engine::Vector2& drt, bool bStop);
    void UpdateProxyMoveData(const ptm::MoveUpdate& update);
    bool IsMove() const { return !bStopMove || !bArrived; }

    void Update() override;
    // A remote pawn is shown at its played-back pose, not where this frame's physics steps
    // carried its body along the velocity.
    void LateUpdate() override;

    bool bPlayer = false;
    MoveOwner* owner = nullptr;
    engine::RigidBody* rigidBody = nullptr;
    SyncBuffer* syncBuffer = nullptr;
    std::optional<MoveData> proxyMoveData;
    engine::Vector3 prePos{0.0f};
    float interpolationTime = 0.0f;
    bool bForceSync = false;
    bool bStopMove = false;
    bool bArrived = false;
    engine::Vector3 localVelocity{0.0f};

private:
    bool OwnerMayMove() const;
    void SetBodyVelocity(const engine::Vector3& velocity);
    engine::Vector3 BodyVelocity() const;
    void UpdateLocal();
    void SyncMove();
    void UpdateRemote();

    std::optional<std::pair<engine::Vector3, engine::Quaternion>> playedPose_;
};
