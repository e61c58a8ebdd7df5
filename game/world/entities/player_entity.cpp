#include "game/world/entities/player_entity.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "game/network/event_args.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"

void PlayerEntity::OnShow(const std::any& userData) {
    PawnEntity::OnShow(userData);
    bLive = true;
    CanMove = true;
    PlaceCamera();
    GameEntry::Event().Fire(this, std::make_shared<EventArgs>(Constant::EventDef::PlayerEntityShow,
                                                              EventUserData(this)));
}

void PlayerEntity::SetLive(std::int32_t roleID) {
    PawnEntity::SetLive(roleID);
    bLive = true;
}

void PlayerEntity::PlaceCamera() {
    engine::GameObject* tagged = GetGameObject().GetScene().FindWithTag(Constant::Tag::GameCamera);
    mainCamera = engine::Ref<engine::Camera>(
        tagged != nullptr ? tagged->GetComponent<engine::Camera>() : nullptr);
    engine::Camera* camera = mainCamera.Get();
    if (camera == nullptr) {
        return;
    }
    // The camera's offset and angle are authored under its rig, which stands on the pawn.
    if (engine::Transform* rig = camera->GetTransform().Parent()) {
        rig->SetPosition(GetGameObject().GetTransform().Position());
    }
}
