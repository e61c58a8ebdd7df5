#include "game/network/client/move_component.h"

#include <cmath>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/transform.h"
#include "game/network/client/client_api.h"
#include "game/network/msg_helper.h"
#include "ptm/game.pb.h"

namespace {

bool Finite(const ptm::PVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

}  // namespace

MoveComponent& MoveComponent::Init(bool isPlayer, MoveOwner* pawn) {
    bPlayer = isPlayer;
    owner = pawn;
    if (rigidBody == nullptr) {
        rigidBody = GetComponent<engine::RigidBody>();
    }
    if (syncBuffer == nullptr) {
        syncBuffer = GetComponent<SyncBuffer>();
    }
    // A pooled pawn starts its new life clean instead of replaying the last one.
    if (syncBuffer != nullptr) {
        syncBuffer->Clear();
    }
    SetBodyVelocity(engine::vec3::Zero);
    const engine::Vector3 position = GetTransform().Position();
    proxyMoveData.reset();
    if (!isPlayer) {
        proxyMoveData = MoveData{};
        proxyMoveData->Pos = position;
    }
    prePos = position;
    interpolationTime = 0.0f;
    bForceSync = false;
    // A pawn is shown standing: the first push of the stick is a start, sent at once, and the
    // blocked-pawn check then waits a whole send interval before it judges the body stuck.
    bStopMove = true;
    bArrived = true;
    localVelocity = engine::vec3::Zero;
    return *this;
}

void MoveComponent::LocalMoveCallback(const engine::Vector2& drt, bool bStop) {
    if (owner == nullptr) {
        return;
    }
    if (OwnerMayMove()) {
        if (bStop != bStopMove) {
            bForceSync = true;
        }
        bStopMove = bArrived = bStop;
        if (!bStop) {
            localVelocity = {drt.x, 0.0f, drt.y};
            return;
        }
        SetBodyVelocity(engine::vec3::Zero);
        return;
    }
    // The server must hear that a pawn which was walking has stopped.
    if (!bStopMove) {
        bForceSync = true;
    }
    bStopMove = true;
    SetBodyVelocity(engine::vec3::Zero);
}

void MoveComponent::UpdateProxyMoveData(const ptm::MoveUpdate& update) {
    if (bPlayer || syncBuffer == nullptr) {
        return;
    }
    // A non-finite value would poison the playback and the physics body for good.
    if (!Finite(update.pos()) || !Finite(update.rota()) || !Finite(update.velocity()) ||
        !std::isfinite(update.timestamp())) {
        spdlog::warn("MoveUpdate with a non-finite value for entity {} dropped", update.entityid());
        return;
    }
    MoveData data;
    data.Pos = MsgHelper::ToVector3(update.pos());
    data.Rota = MsgHelper::ToVector3(update.rota());
    data.Velocity = MsgHelper::ToVector3(update.velocity());
    data.IsStop = update.stoped();
    data.Timestamp = update.timestamp();
    proxyMoveData = data;
    // What the animation of a remote pawn reads as walking or standing.
    bStopMove = bArrived = data.IsStop;
    // Pawns report no turn rate; keeping the last segment's would spin a late pawn on the spot.
    syncBuffer->AddKeyframe(data.Timestamp, data.Pos, engine::quat::Euler(data.Rota), data.Velocity,
                            engine::vec3::Zero, engine::vec3::Zero, engine::vec3::Zero);
}

void MoveComponent::Update() {
    if (owner == nullptr) {
        return;
    }
    if (bPlayer) {
        UpdateLocal();
    } else {
        UpdateRemote();
    }
}

void MoveComponent::LateUpdate() {
    if (playedPose_) {
        GetTransform().SetPositionAndRotation(playedPose_->first, playedPose_->second);
        playedPose_.reset();
    }
}

bool MoveComponent::OwnerMayMove() const {
    return owner->IsLive() && owner->CanMove();
}

void MoveComponent::SetBodyVelocity(const engine::Vector3& velocity) {
    if (rigidBody != nullptr) {
        rigidBody->SetVelocity(velocity);
    }
}

engine::Vector3 MoveComponent::BodyVelocity() const {
    return rigidBody != nullptr ? rigidBody->Velocity() : engine::vec3::Zero;
}

void MoveComponent::UpdateLocal() {
    engine::Transform& transform = GetTransform();
    if (localVelocity != engine::vec3::Zero) {
        transform.LookAt(transform.Position() + localVelocity);
    }
    if (!bStopMove) {
        if (OwnerMayMove()) {
            SetBodyVelocity(localVelocity * owner->Speed());
        } else {
            // Frozen or dead with the stick still held: stand, and say so once.
            SetBodyVelocity(engine::vec3::Zero);
            bStopMove = true;
            bForceSync = true;
        }
    }
    SyncMove();
}

void MoveComponent::SyncMove() {
    interpolationTime += GetTime().DeltaTime();
    if (interpolationTime < syncRate && !bForceSync) {
        return;
    }
    engine::Transform& transform = GetTransform();
    const engine::Vector3 position = transform.Position();
    if (engine::vec3::Distance(prePos, position) > minSyncDist || bForceSync) {
        auto move = std::make_shared<ptm::MoveReq>();
        *move->mutable_pos() = MsgHelper::ToMsgVector3(position);
        *move->mutable_rota() = MsgHelper::ToMsgVector3(transform.EulerAngles());
        *move->mutable_velocity() = MsgHelper::ToMsgVector3(BodyVelocity());
        move->set_stoped(bStopMove);
        move->set_timestamp(interpolationTime);
        ClientAPI::Instance().RequestMove(std::move(move));
        prePos = position;
        bForceSync = false;
        interpolationTime = 0.0f;
        return;
    }
    if (engine::vec3::SqrMagnitude(BodyVelocity()) >= 1e-10f) {
        // It had a velocity but got nowhere: blocked. Stop, and send the stop next frame.
        SetBodyVelocity(engine::vec3::Zero);
        bForceSync = true;
        bStopMove = true;
    }
}

void MoveComponent::UpdateRemote() {
    if (syncBuffer == nullptr || !syncBuffer->HasKeyframes()) {
        return;
    }
    // The server relays no moves for frozen or dead pawns; they must not slide on.
    syncBuffer->SetExtrapolationHeld(owner->State() != 0);
    syncBuffer->UpdatePlayback(GetTime().DeltaTime());
    playedPose_.emplace(syncBuffer->Position(), syncBuffer->Rotation());
    GetTransform().SetPositionAndRotation(playedPose_->first, playedPose_->second);
    SetBodyVelocity(syncBuffer->HoldsAtLastKeyframe() ? engine::vec3::Zero
                                                      : syncBuffer->Velocity());
}
