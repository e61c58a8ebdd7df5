#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "framework/entity/entity_logic.h"
#include "game/network/client/move_component.h"
#include "game/network/client/move_owner.h"
#include "game/world/config/role_cfg.h"
#include "game/world/properties/i_property_updater.h"
#include "game/world/properties/propertys.h"
#include "ptm/game.pb.h"

// A pawn in the area of interest: it keeps its record and moves by its MoveComponent.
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

    std::shared_ptr<Propertys> Property;
    // The role table row of the current role; null when RoleID names no row.
    const RoleCfg* Cfg = nullptr;

    bool IsPlayer() const;
    bool IsDead() const { return State() == 2; }
    MoveComponent* MoveComp() const { return moveComp.Get(); }
    void SetMoveComp(MoveComponent* comp) { moveComp = comp; }
    // Whether the local player's steering is accepted; remote pawns never read it.
    void SetCanMove(bool value) { bCanMove = value; }

    float Speed() const override { return Property != nullptr ? Property->Speed : 0.0f; }
    bool IsLive() const override { return State() == 0; }
    bool CanMove() const override { return bCanMove; }
    int State() const override {
        return Property != nullptr ? static_cast<int>(Property->State) : 0;
    }

    void OnShow(const std::any& userData) override;
    void OnHide(bool isShutdown, const std::any& userData) override;
    void UpdateProps(std::uint32_t num, std::span<const std::uint8_t> bytes) override;
    virtual void SetLive(std::int32_t roleID);
    // Plays the role's skill sound at the pawn; the skill's effect and action are not played.
    void DoSkill(const ptm::UseSkillResp& data);

private:
    engine::Ref<MoveComponent> moveComp;
    bool bCanMove = false;
};
