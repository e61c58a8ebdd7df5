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
    SetCanMove(true);
    engine::GameObject* camera = GetGameObject().GetScene().FindWithTag(Constant::Tag::GameCamera);
    mainCamera = camera != nullptr ? camera->GetComponent<engine::Camera>() : nullptr;
    GameEntry::Event().Fire(this, std::make_shared<EventArgs>(Constant::EventDef::PlayerEntityShow,
                                                              EventUserData(this)));
}

void PlayerEntity::SetLive(std::int32_t roleID) {
    PawnEntity::SetLive(roleID);
    bLive = true;
}
