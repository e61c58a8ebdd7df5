/*
 * Drives a pawn from a shared property record: OnShow places it, hooks the record's change
 * callback and requests the role model, and OnHide undoes this. Property changes then switch
 * shield, animation, shading and model, while DoSkill acts by role id. Models arrive through load
 * callbacks, so the references to the model and its shield can be empty during a show and are
 * tested before use. What must outlast a model, such as dimmed_ and invisibleLeft, is kept in the
 * pawn and applied again by ApplyModel.
 */
#include "game/world/entities/pawn_entity.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "framework/entity/entity.h"
#include "game/network/client/client_api.h"
#include "game/network/client/sync_buffer.h"
#include "game/network/event_args.h"
#include "game/network/msg_helper.h"
#include "game/services/asset_utility.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/services/sound_configs.h"
#include "game/world/config/config_tables.h"
#include "game/world/config/role_cfg_reader.h"
#include "game/world/entities/anime_component.h"
#include "game/world/entities/entity_id_map.h"
#include "game/world/entities/particle_effect.h"
#include "game/world/entities/player_entity.h"
#include "game/world/entities/skill_object.h"
#include "ptm/game.pb.h"

namespace {

// The id is narrowed to 32 bits for the lookup. A missing table and a missing row give the same
// warning and null, so callers must test the result.
const RoleCfg* RoleRow(std::int64_t roleID) {
    const auto* roles = ConfigTables::Get<RoleCfgReader>("RoleCfg");
    const RoleCfg* row =
        roles != nullptr ? roles->GetItem(static_cast<std::int32_t>(roleID)) : nullptr;
    if (row == nullptr) {
        spdlog::warn("RoleID {} has no row in the role table", roleID);
    }
    return row;
}

constexpr const char* BodyName = "Body";
constexpr const char* ShieldName = "Shield";

}  // namespace

// PlayerData holds the id that EntityIDMap gives, not the framework's own entity id, so the id is
// translated before comparing. A pawn without an entity is not the player.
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
    invisibleLeft = 0.0f;
    MoveComponent* move = GetGameObject().GetComponent<MoveComponent>();
    // A MoveComponent already on the object is kept, but Init runs again for each show because the
    // record and the player check belong to the show.
    SetMoveComp(move != nullptr ? move : &GetGameObject().AddComponent<MoveComponent>());
    MoveComp()->Init(IsPlayer(), this);
    // The callback captures this, and the record is shared and may outlive the show, so OnHide has
    // to unhook it.
    Property->RegisterChangeCallback([this](const std::string& name, const PropertyValue& value,
                                            const std::optional<PropertyValue>& previous) {
        OnPropertyChange(name, value, previous);
    });
    GameEntry::Event().Fire(
        this, std::make_shared<EventArgs>(Constant::EventDef::AddPawnTop, EventUserData(this)));
    // Set directly instead of through SetDimmed: no model is worn yet to shade, and ApplyModel
    // reads the flag once one arrives.
    dimmed_ = (Property->BuffState & AwayBuff) != 0;
    LoadRoleModel(Property->GetRoleModel());
    Cfg = RoleRow(Property->RoleID);
}

void PawnEntity::OnHide(bool, const std::any&) {
    if (Property != nullptr) {
        // Must come before Property is reset, or a record still held elsewhere would go on calling
        // a hidden pawn.
        Property->RegisterChangeCallback(nullptr);
    }
    ReleaseModel();
    // A completion still on its way belongs to this show only.
    ++modelRequest;
    modelName_.clear();
    topPanel = PawnNotice{};
    Property.reset();
}

void PawnEntity::OnUpdate(float elapsedSeconds, float) {
    // The timer acts only while positive, and PawnVisible sets it to zero, so the pawn reappears
    // once per hiding.
    if (invisibleLeft > 0.0f) {
        invisibleLeft -= elapsedSeconds;
        if (invisibleLeft <= 0.0f) {
            PawnVisible();
        }
    }
}

void PawnEntity::UpdateProps(std::uint32_t num, std::span<const std::uint8_t> bytes) {
    if (Property != nullptr) {
        Property->UpdateData(num, bytes);
    }
}

// State, BuffState and RoleID are read from the record, not from newValue, so the record must
// already hold the new value when it calls back.
void PawnEntity::OnPropertyChange(const std::string& propName, const PropertyValue& newValue,
                                  const std::optional<PropertyValue>& oldValue) {
    if (propName == "Name") {
        if (const auto* name = std::get_if<std::string>(&newValue)) {
            topPanel.RefreshName(*name);
        }
    } else if (propName == "State") {
        if (Property->State == 1) {
            if (engine::GameObject* shield = shieldObj.Get()) {
                shield->SetActive(true);
            }
            if (AnimeComponent* anime = animeComponent.Get()) {
                anime->Frozen();
            }
        } else if (Property->State == 2) {
            Dead();
        } else if (engine::GameObject* shield = shieldObj.Get()) {
            // A pawn back to normal (its shield broken or thawed) stands without it.
            shield->SetActive(false);
        }
    } else if (propName == "BuffState") {
        // Only the away bit counts: a BuffState of 0x03 dims the pawn, 0x02 does not.
        SetDimmed((Property->BuffState & AwayBuff) != 0);
    } else if (propName == "RoleID") {
        // The same role reported again keeps the current model; a first value without a previous
        // one loads it.
        if (!oldValue.has_value() || *oldValue != newValue) {
            LoadRoleModel(Property->GetRoleModel());
            // Notices compare against the base values of the role worn now.
            Cfg = RoleRow(Property->RoleID);
        }
    }
}

// Changes only the row that notices compare with; the worn model and the record's RoleID stay as
// they are.
void PawnEntity::SetLive(std::int32_t roleID) {
    Cfg = RoleRow(roleID);
}

// Each call takes a new number, and a completion is used only if its number is still the latest.
// If requests 4 and 5 overlap, the completion of 4 finds modelRequest at 5 and is dropped,
// whichever finishes first. An empty name also takes a number, so it cancels a pending load and
// leaves the pawn bare.
void PawnEntity::LoadRoleModel(const std::string& modelName) {
    ReleaseModel();
    const std::uint64_t request = ++modelRequest;
    modelName_ = modelName;
    if (modelName.empty()) {
        return;
    }
    GameEntry::Resource().LoadAsset(
        AssetUtility::GetRoleModel(modelName), framework::AssetType::Template,
        framework::LoadAssetCallbacks{
            [self = engine::Ref<PawnEntity>(this), request](
                const std::string&, std::shared_ptr<const framework::Asset> asset, float,
                const std::any&) {
                // The Ref gives null if the pawn was destroyed while the model was loading.
                PawnEntity* pawn = self.Get();
                if (pawn != nullptr && pawn->modelRequest == request) {
                    pawn->ApplyModel(asset);
                }
            },
            [](const std::string& assetName, framework::LoadResourceStatus,
               const std::string& errorMessage, const std::any&) {
                spdlog::error("role model '{}' failed to load: {}", assetName, errorMessage);
            }});
}

void PawnEntity::ApplyModel(const std::shared_ptr<const framework::Asset>& asset) {
    engine::GameObject* model = GameEntry::Entity().Helper().InstantiateEntity(*asset);
    if (model == nullptr) {
        return;
    }
    model->GetTransform().SetParent(&GetGameObject().GetTransform(), false);
    model->GetTransform().SetLocalPosition(engine::Vector3(0.0f));
    // Has to be set before SetBodyRendered and ShadeModel below, as both find the model through
    // it.
    roleModel = model;
    engine::Transform* shield = model->GetTransform().Find(ShieldName);
    shieldObj = shield != nullptr ? &shield->GetGameObject() : nullptr;
    if (shield != nullptr) {
        shield->GetGameObject().SetActive(false);
    }
    AnimeComponent* anime = GetGameObject().GetComponent<AnimeComponent>();
    // The component sits on the pawn and not on the model, so it is reused across models and
    // initialised again for each one.
    animeComponent =
        (anime != nullptr ? anime : &GetGameObject().AddComponent<AnimeComponent>())->Init();
    // Sets the renderers both ways: a model released while its pawn was invisible can come back
    // from the pool with them disabled.
    SetBodyRendered(!IsInvisible());
    ShadeModel(dimmed_);
}

// Does nothing harmful when no model is worn, so LoadRoleModel and OnHide call it without
// checking. The colours are restored first, while the renderers still belong to this pawn, and the
// model is detached before it is handed back.
void PawnEntity::ReleaseModel() {
    // Pooled models go back with their own colours.
    ShadeModel(false);
    if (engine::GameObject* model = roleModel.Get()) {
        model->GetTransform().SetParent(nullptr, true);
        GameEntry::Entity().Helper().ReleaseEntity(*model);
    }
    roleModel = nullptr;
    shieldObj = nullptr;
}

void PawnEntity::Dead() {
    SoundConfigs::PlaySound("dead.mp3", GetGameObject().GetTransform().Position());
    if (engine::GameObject* shield = shieldObj.Get()) {
        shield->SetActive(false);
    }
    if (AnimeComponent* anime = animeComponent.Get()) {
        anime->Dead();
    }
}

void PawnEntity::DoSkill(const ptm::UseSkillResp& data) {
    // The row comes from the record's RoleID and not from Cfg, which SetLive can point at another
    // role.
    const RoleCfg* item = Property != nullptr ? RoleRow(Property->RoleID) : nullptr;
    if (item == nullptr) {
        return;
    }
    if (!item->SkillSound.empty()) {
        SoundConfigs::PlaySound(item->SkillSound, GetGameObject().GetTransform().Position());
    }
    if (!item->Skill.empty()) {
        PlaySkillEffect(item->Skill);
    }
    // The row's Id selects the skill; other roles have only the sound and effect above.
    switch (item->Id) {
        case 2:
            PawnInvisible();
            if (IsPlayer()) {
                // Steering stays locked until PawnVisible gives it back, InvisibleSeconds later.
                SetCanMove(false);
            }
            break;
        case 3: {
            // A target id of 0 means the caster itself. An id that maps to no entity throws
            // nothing.
            const framework::Entity* target =
                data.targetentityid() != 0
                    ? EntityIDMap::GetEntity(GameEntry::Entity(), data.targetentityid())
                    : GetEntity();
            if (target != nullptr) {
                ThrowHat(*target);
            }
            break;
        }
        case 4: {
            const engine::Vector3 target = MsgHelper::ToVector3(data.targetpos());
            // A zero vector counts as no target, so the pawn stays where it is.
            if (target != engine::Vector3(0.0f)) {
                Teleport(target);
            }
            break;
        }
        case 5:
            ThrowDarts(data.targetpos(), data.direction());
            break;
        default:
            break;
    }
}

void PawnEntity::PlaySkillEffect(const std::string& effectName) {
    GameEntry::Resource().LoadAsset(
        AssetUtility::GetEffectAsset(effectName), framework::AssetType::Template,
        framework::LoadAssetCallbacks{
            [at = GetGameObject().GetTransform().Position()](
                const std::string&, std::shared_ptr<const framework::Asset> asset, float,
                const std::any&) {
                engine::GameObject* effect = GameEntry::Entity().Helper().InstantiateEntity(*asset);
                if (effect == nullptr) {
                    return;
                }
                effect->GetTransform().SetPosition(at);
                if (auto* particles = effect->GetComponent<ParticleEffect>()) {
                    particles->Init().Play();
                }
            },
            [](const std::string& assetName, framework::LoadResourceStatus,
               const std::string& errorMessage, const std::any&) {
                spdlog::error("skill effect '{}' failed to load: {}", assetName, errorMessage);
            }});
}

// The search includes inactive children and then accepts only those, so an active object of the
// same name is never taken for the template. The template itself stays inactive and can be copied
// again. Call it only while the pawn has its record, which the warning reads; callers must expect
// null.
SkillObject* PawnEntity::SpawnProjectile(std::string_view name) {
    for (SkillObject* projectile : GetGameObject().GetComponentsInChildren<SkillObject>(true)) {
        const engine::GameObject& object = projectile->GetGameObject();
        if (!object.ActiveSelf() && object.Name() == name) {
            return SkillObject::Spawn(object);
        }
    }
    spdlog::warn("role {} has no projectile template '{}'", Property->RoleID, name);
    return nullptr;
}

void PawnEntity::ThrowHat(const framework::Entity& e) {
    if (SkillObject* hat = SpawnProjectile("Hat")) {
        hat->FlyToTarget(e, 1.0f);
    }
}

void PawnEntity::ThrowDarts(const ptm::PVector3& startPoint, const ptm::PVector3& direct) {
    if (SkillObject* darts = SpawnProjectile("Darts")) {
        // Positioned before Fly, which measures the end of the flight from where the darts are
        // now.
        darts->GetTransform().SetPosition(MsgHelper::ToVector3(startPoint));
        // Darts that hit nothing are removed after 10 seconds, so at speed 8 they cover at most 80
        // units.
        darts->Init(this, 10.0f).Fly(8.0f, GetDirection(MsgHelper::ToVector3(direct)));
    }
}

void PawnEntity::Teleport(const engine::Vector3& target) {
    GetGameObject().GetTransform().SetPosition(target);
    // The body is moved along with the transform and its velocity cleared, so that earlier motion
    // does not carry on from the new spot.
    if (auto* body = GetGameObject().GetComponent<engine::RigidBody>()) {
        body->SetPosition(target);
        body->SetVelocity(engine::Vector3(0.0f));
    }
    // A remote pawn's playback would pull it back to where its buffer had it.
    if (!IsPlayer()) {
        if (auto* buffer = GetGameObject().GetComponent<SyncBuffer>()) {
            buffer->Clear();
        }
    }
}

// A second call while hidden starts the full time again rather than adding to it.
void PawnEntity::PawnInvisible() {
    invisibleLeft = InvisibleSeconds;
    SetBodyRendered(false);
}

void PawnEntity::PawnVisible() {
    invisibleLeft = 0.0f;
    SetBodyRendered(true);
    SetCanMove(true);
}

// Only mesh renderers under the model's body child are switched; its object stays active. Without
// a model or such a child this does nothing, and ApplyModel sets the state for the next model.
void PawnEntity::SetBodyRendered(bool rendered) {
    engine::GameObject* model = roleModel.Get();
    engine::Transform* body = model != nullptr ? model->GetTransform().Find(BodyName) : nullptr;
    if (body == nullptr) {
        return;
    }
    for (engine::MeshRenderer* mesh :
         body->GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        mesh->SetEnabled(rendered);
    }
}

// The early return keeps the log to one line per real change. With no model worn only the flag
// changes, which ApplyModel uses later.
void PawnEntity::SetDimmed(bool dimmed) {
    if (dimmed == dimmed_) {
        return;
    }
    dimmed_ = dimmed;
    const framework::Entity* entity = GetEntity();
    spdlog::info(
        "PawnEntity: pawn {} ({}) {}", entity != nullptr ? EntityIDMap::GetID(entity->Id()) : 0,
        Property != nullptr ? Property->Name : std::string(), dimmed ? "is away" : "is back");
    ShadeModel(dimmed);
}

// undimmedColors_ holds the original colour of each darkened renderer, and a filled list means the
// model is already dim. That stops a second darkening, which would leave 0.35 * 0.35 = 0.1225 of
// the colour and save the dark one as the original. A red of 0.8 becomes 0.28 and returns to 0.8;
// alpha is unchanged.
void PawnEntity::ShadeModel(bool dimmed) {
    if (!dimmed) {
        for (auto& [ref, color] : undimmedColors_) {
            // A renderer destroyed since it was darkened is skipped.
            if (engine::MeshRenderer* mesh = ref.Get()) {
                mesh->color = color;
            }
        }
        undimmedColors_.clear();
        return;
    }
    engine::GameObject* model = roleModel.Get();
    if (model == nullptr || !undimmedColors_.empty()) {
        return;
    }
    for (engine::MeshRenderer* mesh : model->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        undimmedColors_.emplace_back(mesh, mesh->color);
        mesh->color = engine::Color(mesh->color.r * DimmedShade, mesh->color.g * DimmedShade,
                                    mesh->color.b * DimmedShade, mesh->color.a);
    }
}

// Expects y in 0 to 360. Yaws of 20 and 350 give +Z, 90 gives +X, 180 gives -Z and 270 gives -X.
// On the borders 45 still belongs to +Z and 315 to -X; a value outside the range also ends at -X.
engine::Vector3 PawnEntity::GetDirection(const engine::Vector3& drt) {
    const float y = drt.y;
    if ((y >= 0.0f && y <= 45.0f) || (y > 315.0f && y <= 360.0f)) {
        return {0.0f, 0.0f, 1.0f};
    }
    if (y > 45.0f && y <= 135.0f) {
        return {1.0f, 0.0f, 0.0f};
    }
    if (y > 135.0f && y <= 225.0f) {
        return {0.0f, 0.0f, -1.0f};
    }
    return {-1.0f, 0.0f, 0.0f};
}

void PawnEntity::OnTouched(engine::Collider& other) {
    // Two triggers meeting is not a touch of the player's body.
    if (other.IsTrigger() || GetEntity() == nullptr) {
        return;
    }
    // Remote pawns are not PlayerEntity, so only a touch by the local player goes on. The player's
    // own collider is excluded too.
    auto* player = other.GetGameObject().GetComponentInParent<PlayerEntity>();
    if (player == nullptr || player == this) {
        return;
    }
    // Sent whatever the states of the two pawns are; KillOther checks them only for the notice.
    ClientAPI::Instance().RequestTouchShield(EntityIDMap::GetID(GetEntity()->Id()));
    player->KillOther(*this);
}
