/*
 * Feeds the animator's parameters from the pawn's state. Play and Dead set a flag and fire the
 * trigger at once, while LateUpdate rewrites the flags from bFrozen and the pawn. ActionDone
 * shares bFrozen and clears it when its state has played past DoneTime.
 */
#include "game/world/entities/anime_component.h"

#include "engine/scene/game_object.h"
#include "game/world/entities/pawn_entity.h"

namespace {

// Looks at the whole hierarchy, so a model under a hidden parent counts as inactive too.
bool Active(const engine::Animator* animator) {
    return animator != nullptr && animator->GetGameObject().ActiveInHierarchy();
}

}  // namespace

AnimeComponent* AnimeComponent::Init() {
    ani = GetGameObject().GetComponentInChildren<engine::Animator>(true);
    owner = GetGameObject().GetComponent<PawnEntity>();
    bFrozen = false;
    return this;
}

void AnimeComponent::Play(EAniStatus status) {
    engine::Animator* animator = ani.Get();
    // Only Frozen is started here: walking follows from IsMove in LateUpdate, and death has its
    // own method.
    if (status != EAniStatus::Frozen || animator == nullptr || !animator->Enabled()) {
        return;
    }
    bFrozen = true;
    // Written now as well, so the trigger meets the flag in this frame's step.
    animator->SetBool("IsFrozen", true);
    animator->SetTrigger("AnyTrigger");
}

void AnimeComponent::Dead() {
    if (engine::Animator* animator = ani.Get(); Active(animator)) {
        // This value lasts only until LateUpdate, which overwrites it with the pawn's own IsDead.
        animator->SetBool("IsDead", true);
        animator->SetTrigger("AnyTrigger");
    }
}

void AnimeComponent::SetAniSpeed(float val) {
    if (engine::Animator* animator = ani.Get()) {
        animator->SetSpeed(val);
    }
}

void AnimeComponent::LateUpdate() {
    engine::Animator* animator = ani.Get();
    const PawnEntity* pawn = owner.Get();
    if (!Active(animator) || pawn == nullptr) {
        return;
    }
    animator->SetBool("IsFrozen", bFrozen);
    animator->SetBool("IsDead", pawn->IsDead());
    const MoveComponent* move = pawn->MoveComp();
    animator->SetBool("IsMove", move != nullptr && move->IsMove());
}

void ActionDone::OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo&) {
    // Arms the state again, so each entry can end one freeze.
    bDone = false;
}

void ActionDone::OnStateUpdate(engine::Animator& animator, const engine::AnimatorStateInfo& info) {
    // Once bDone is set, a freeze that begins while this state still plays is not cut short by it.
    if (bDone || info.normalizedTime <= DoneTime) {
        return;
    }
    bDone = true;
    if (auto* anime = animator.GetGameObject().GetComponentInParent<AnimeComponent>()) {
        anime->bFrozen = false;
    }
}
