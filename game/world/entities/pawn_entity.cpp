#include "game/world/entities/pawn_entity.h"

#include <spdlog/spdlog.h>

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "framework/entity/entity.h"
#include "game/network/event_args.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/services/sound_configs.h"
#include "game/world/config/config_tables.h"
#include "game/world/config/role_cfg_reader.h"
#include "game/world/entities/entity_id_map.h"

namespace {

const RoleCfg* RoleRow(std::int64_t roleID) {
    const auto* roles = ConfigTables::Get<RoleCfgReader>("RoleCfg");
    return roles != nullptr ? roles->GetItem(static_cast<std::int32_t>(roleID)) : nullptr;
}

}  // namespace

bool PawnEntity::IsPlayer() const {
    const framework::Entity* entity = GetEntity();
    return entity != nullptr && EntityIDMap::GetID(entity->Id()) == PlayerData::Instance().EntityId;
}

void PawnEntity::OnShow(const std::any& userData) {
    const auto* param = std::any_cast<PawnInitParam>(&userData);
    if (param == nullptr || param->Property == nullptr) {
        spdlog::error("PawnEntity shown without a PawnInitParam");
        return;
    }
    GetGameObject().GetTransform().SetPosition(param->Position);
    Property = param->Property;
    MoveComponent* move = GetGameObject().GetComponent<MoveComponent>();
    SetMoveComp(move != nullptr ? move : &GetGameObject().AddComponent<MoveComponent>());
    MoveComp()->Init(IsPlayer(), this);
    Cfg = RoleRow(Property->RoleID);
    GameEntry::Event().Fire(
        this, std::make_shared<EventArgs>(Constant::EventDef::AddPawnTop, EventUserData(this)));
}

void PawnEntity::OnHide(bool, const std::any&) {
    Property.reset();
}

void PawnEntity::UpdateProps(std::uint32_t num, std::span<const std::uint8_t> bytes) {
    if (Property != nullptr) {
        Property->UpdateData(num, bytes);
    }
}

void PawnEntity::SetLive(std::int32_t roleID) {
    Cfg = RoleRow(roleID);
}

void PawnEntity::DoSkill(const ptm::UseSkillResp&) {
    const RoleCfg* item = Property != nullptr ? RoleRow(Property->RoleID) : nullptr;
    if (item != nullptr && !item->SkillSound.empty()) {
        SoundConfigs::PlaySound(item->SkillSound, GetGameObject().GetTransform().Position());
    }
}
