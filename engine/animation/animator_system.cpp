/*
 * Keeps the list of registered animators and steps each of them once per frame at the animation
 * order of the late update. Add and Remove also maintain the animator's back pointer. The list may
 * change while Update walks it, so removal then only blanks a slot and the pass drops the blanks
 * at its end.
 */
#include "engine/animation/animator_system.h"

#include <algorithm>

#include "engine/animation/animator.h"

namespace engine {

AnimatorSystem::AnimatorSystem(Application& app) : app_(app) {
    registration_ =
        SystemRegistration(app, app.AddSystem(
                                    FrameStage::LateUpdate, stage_order::kAnimation,
                                    [this] { Update(app_.time().DeltaTime()); }, "animation"));
    app.services().Provide<AnimatorSystem>(this);
}

AnimatorSystem::~AnimatorSystem() {
    app_.services().Remove(this);
    // Clears the back pointers so that animators outliving the system do not keep a dangling one.
    for (Animator* a : animators_) {
        if (a != nullptr)
            a->system_ = nullptr;
    }
}

void AnimatorSystem::Add(Animator& animator) {
    animator.system_ = this;
    animators_.push_back(&animator);
}

void AnimatorSystem::Remove(Animator& animator) {
    animator.system_ = nullptr;
    auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end())
        return;
    // Behaviours may disable animators while they are stepped: blank the slot meanwhile.
    if (updating_) {
        *it = nullptr;
    } else {
        animators_.erase(it);
    }
}

void AnimatorSystem::Update(float deltaTime) {
    updating_ = true;
    // Indexed with the size read again each time, because Add may reallocate the vector. An
    // animator added during the pass is stepped in it too.
    for (std::size_t i = 0; i < animators_.size(); ++i) {
        if (animators_[i] != nullptr)
            animators_[i]->Step(deltaTime);
    }
    updating_ = false;
    std::erase(animators_, nullptr);
}

std::size_t AnimatorSystem::Count() const {
    // Blank slots are not counted, so the result is also right during Update.
    return static_cast<std::size_t>(
        std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a; }));
}

}  // namespace engine
