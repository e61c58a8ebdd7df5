/*
 * Places a blast cell at the position given with its show and hides it again through a timer after
 * kLifetime.
 */
#include "game/world/entities/explosion_entity.h"

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "framework/entity/entity.h"
#include "game/services/game_entry.h"

void ExplosionEntity::OnShow(const std::any& userData) {
    const auto* param = std::any_cast<InitParam>(&userData);
    if (param == nullptr) {
        spdlog::error("ExplosionEntity shown without an InitParam");
        return;
    }
    GetGameObject().GetTransform().SetPosition(param->Pos);
    // The id is kept so that OnHide can cancel the timer if the entity is hidden early.
    hideTimer = Invoke(kLifetime, [this] { DelayHide(); });
}

void ExplosionEntity::OnHide(bool, const std::any&) {
    // The pooled instance may be shown again before the timer of this show would run.
    CancelInvoke(hideTimer);
    hideTimer = {};
}

void ExplosionEntity::DelayHide() {
    // This timer has just run, so its id is cleared before the hide, leaving OnHide none to
    // cancel.
    hideTimer = {};
    if (const framework::Entity* entity = GetEntity()) {
        GameEntry::Entity().HideEntity(entity->Id());
    }
}
