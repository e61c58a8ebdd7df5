/*
 * Places a pick-up, keeps it bobbing with a looping tween while it is shown, and sends a take
 * request when the local player enters its trigger. Nothing here removes the prop or changes its
 * record.
 */
#include "game/world/entities/prop_entity.h"

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/transform_tweens.h"
#include "framework/entity/entity.h"
#include "game/network/client/client_api.h"
#include "game/services/sound_configs.h"
#include "game/world/entities/entity_id_map.h"
#include "game/world/entities/player_entity.h"

void PropEntity::OnShow(const std::any& userData) {
    // The tween starts from the transform's position, so placing comes first; a failed placing
    // leaves the prop still.
    if (Place(userData)) {
        PlayAni();
    }
}

void PropEntity::OnHide(bool, const std::any&) {
    // The loop has no end of its own and would keep moving a hidden prop's transform.
    if (tweenHandle != nullptr) {
        tweenHandle->Kill();
        tweenHandle = nullptr;
    }
}

void PropEntity::PlayAni() {
    auto tween = engine::TweenMoveAxis(GetGameObject().GetTransform(), 1, kBobHeight, kBobSeconds);
    // Yoyo plays every second loop backwards, so one full bob takes 2 seconds.
    tween->SetLoops(-1, engine::LoopType::Yoyo);
    tweenHandle = tween;
}

void PropEntity::OnTriggerEnter(engine::Collider& other) {
    const auto* player = other.GetGameObject().GetComponentInParent<PlayerEntity>(true);
    const framework::Entity* self = GetEntity();
    // The entity is needed for the id in the request.
    if (player == nullptr || !player->Available() || self == nullptr) {
        return;
    }
    ClientAPI::Instance().RequestTakeProp(EntityIDMap::GetID(self->Id()));
    SoundConfigs::PlaySound("getprop.mp3", GetGameObject().GetTransform().Position());
}
