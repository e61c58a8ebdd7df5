#pragma once

#include "engine/animation/animator.h"
#include "engine/animation/state_machine_behaviour.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class PawnEntity;

enum class EAniStatus { Idle = 1, Walk = 2, Frozen = 3, Dead = 4 };

// Drives the role model's animator from the pawn: frozen, dead and moving, written after
// every update of the frame.
class AnimeComponent final : public engine::Cloneable<AnimeComponent> {
public:
    engine::Ref<engine::Animator> ani;
    bool bFrozen = false;
    engine::Ref<PawnEntity> owner;

    // Finds the model's animator and the pawn on this object.
    AnimeComponent* Init();
    void Play(EAniStatus status);
    void Frozen() { Play(EAniStatus::Frozen); }
    void UnFrozen() { bFrozen = false; }
    void AttackDone() { bFrozen = false; }
    void Dead();
    void SetAniSpeed(float val);

    void LateUpdate() override;
};

// On an animator state: ends the frozen animation near the end of its clip, even while the
// pawn is still frozen.
class ActionDone final : public engine::StateMachineBehaviour {
public:
    static constexpr float DoneTime = 0.97f;
    bool bDone = false;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& info) override;
    void OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info) override;
};
