#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/ref.h"
#include "framework/entity/entity_logic.h"
#include "framework/resource/asset.h"
#include "game/network/client/move_component.h"
#include "game/network/client/move_owner.h"
#include "game/world/config/role_cfg.h"
#include "game/world/entities/pawn_notice.h"
#include "game/world/properties/i_property_updater.h"
#include "game/world/properties/property_value.h"
#include "game/world/properties/propertys.h"

namespace ptm {
class PVector3;
class UseSkillResp;
}  // namespace ptm

class AnimeComponent;
class PlayerEntity;

namespace engine {
class Collider;
class GameObject;
class MeshRenderer;
}  // namespace engine
class SkillObject;

// A pawn in the area of interest: it keeps its record, wears its role's model, reacts to its
// property changes, plays its skills and moves by its MoveComponent.
class PawnEntity : public framework::EntityLogic, public IPropertyUpdater, public MoveOwner {
public:
    struct PawnInitParam {
        // The local player's show: the record is the one the player data holds.
        PawnInitParam(const engine::Vector3& position, std::shared_ptr<Propertys> property)
            : Position(position), Property(std::move(property)) {}
        explicit PawnInitParam(const engine::Vector3& position)
            : Position(position), Property(std::make_shared<Propertys>()) {}
        engine::Vector3 Position;
        std::shared_ptr<Propertys> Property;
    };

    // How long the invisibility skill hides the pawn.
    static constexpr float InvisibleSeconds = 2.0f;
    // The BuffState bit of a pawn whose player has lost the connection.
    static constexpr std::uint8_t AwayBuff = 0x01;
    // What is left of a dimmed pawn's colours.
    static constexpr float DimmedShade = 0.35f;

    std::shared_ptr<Propertys> Property;
    // The role table row of the current role; null when RoleID names no row.
    const RoleCfg* Cfg = nullptr;
    engine::Ref<AnimeComponent> animeComponent;
    engine::Ref<engine::GameObject> shieldObj;
    engine::Ref<engine::GameObject> roleModel;

    bool IsPlayer() const;
    bool IsDead() const { return State() == 2; }
    MoveComponent* MoveComp() const { return moveComp.Get(); }
    void SetMoveComp(MoveComponent* comp) { moveComp = comp; }
    // Whether the local player's steering is accepted; remote pawns never read it.
    void SetCanMove(bool value) { bCanMove = value; }
    bool IsInvisible() const { return invisibleLeft > 0.0f; }
    // Drawn dimmed: its player is away.
    bool IsDimmed() const { return dimmed_; }
    // The role model asked for last in this show ("Role5"); empty before any.
    const std::string& ModelName() const { return modelName_; }

    float Speed() const override { return Property != nullptr ? Property->Speed : 0.0f; }
    bool IsLive() const override { return State() == 0; }
    bool CanMove() const override { return bCanMove; }
    int State() const override {
        return Property != nullptr ? static_cast<int>(Property->State) : 0;
    }

    void OnShow(const std::any& userData) override;
    void OnHide(bool isShutdown, const std::any& userData) override;
    void OnUpdate(float elapsedSeconds, float realElapsedSeconds) override;
    void UpdateProps(std::uint32_t num, std::span<const std::uint8_t> bytes) override;
    virtual void OnPropertyChange(const std::string& propName, const PropertyValue& newValue,
                                  const std::optional<PropertyValue>& oldValue);
    virtual void SetLive(std::int32_t roleID);

    void LoadRoleModel(const std::string& modelName);
    void DoSkill(const ptm::UseSkillResp& data);
    void Dead();
    void PawnInvisible();
    void ThrowHat(const framework::Entity& e);
    void ThrowDarts(const ptm::PVector3& startPoint, const ptm::PVector3& direct);
    void PawnVisible();
    // Snaps a yaw in degrees to one of the four grid directions.
    static engine::Vector3 GetDirection(const engine::Vector3& drt);
    // Puts the pawn (and its body) at the target at once, with nothing of its playback left.
    void Teleport(const engine::Vector3& target);
    // Another collider entered one of this pawn's triggers.
    void OnTouched(engine::Collider& other);

    void SetTopPanel(PawnNotice notice) { topPanel = std::move(notice); }
    const PawnNotice& TopPanel() const { return topPanel; }

private:
    void ApplyModel(const std::shared_ptr<const framework::Asset>& asset);
    // The role's skill effect, played where the pawn stood when it cast.
    void PlaySkillEffect(const std::string& effectName);
    // A copy of the inactive projectile template among the pawn's children.
    // A copy of the pawn's inactive projectile template of that name ("Hat", "Darts").
    SkillObject* SpawnProjectile(std::string_view name);
    void ReleaseModel();
    void SetBodyRendered(bool rendered);
    void SetDimmed(bool dimmed);
    // Darkens the model's colours, or gives them back.
    void ShadeModel(bool dimmed);

    engine::Ref<MoveComponent> moveComp;
    bool bCanMove = false;
    float invisibleLeft = 0.0f;
    std::string modelName_;
    bool dimmed_ = false;
    std::vector<std::pair<engine::Ref<engine::MeshRenderer>, engine::Color>> undimmedColors_;
    // Counts model requests; only the completion of the latest one dresses the pawn.
    std::uint64_t modelRequest = 0;

protected:
    PawnNotice topPanel;
};
