/*
 * Holds tweens in two lists and advances them with scaled or unscaled frame time. Add puts a tween
 * in pending_, and Update moves it to running_ before its loop, so running_ does not grow while it
 * is being walked. Ended tweens, and nested ones that a sequence drives, are skipped and then
 * erased at the end of Update.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>

namespace engine {

TweenManager::TweenManager(Application& app) : app_(&app) {
    registration_ = SystemRegistration(
        app, app.AddSystem(
                 FrameStage::Timers, stage_order::kTweens,
                 [this] { Update(app_->time().DeltaTime(), app_->time().UnscaledDeltaTime()); },
                 "tweens"));
    app.services().Provide<TweenManager>(this);
}

TweenManager::~TweenManager() {
    // A manager driven by hand has no Application and was not registered as a service.
    if (app_ != nullptr)
        app_->services().Remove(this);
}

std::shared_ptr<TextTween> TweenManager::ToText(TextTween::Getter getter, TextTween::Setter setter,
                                                std::string end, float duration) {
    auto t =
        std::make_shared<TextTween>(std::move(getter), std::move(setter), std::move(end), duration);
    t->SetEase(Ease::Linear);
    Add(t);
    return t;
}

std::shared_ptr<Sequence> TweenManager::NewSequence() {
    auto s = std::make_shared<Sequence>();
    Add(s);
    return s;
}

void TweenManager::Add(const TweenPtr& tween) {
    // Null is dropped here because the other methods dereference entries unchecked.
    if (tween)
        pending_.push_back(tween);
}

void TweenManager::Update(float deltaTime, float unscaledDeltaTime) {
    // A callback that calls Update again would otherwise change running_ under the outer loop.
    if (updating_)
        return;
    updating_ = true;
    running_.insert(running_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    // Index loop: callbacks may add tweens (to pending_) or kill running ones.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // This handle keeps the tween alive through its own callbacks.
        TweenPtr t = running_[i];
        if (!t->IsActive() || t->IsNested())
            continue;
        t->Advance(t->IgnoresTimeScale() ? unscaledDeltaTime : deltaTime);
    }
    std::erase_if(running_, [](const TweenPtr& t) { return !t->IsActive() || t->IsNested(); });
    updating_ = false;
}

std::size_t TweenManager::Kill(const void* target, bool complete) {
    std::size_t killed = 0;
    auto killIn = [&](std::vector<TweenPtr>& list) {
        // Copy: OnKill callbacks may create tweens.
        const std::vector<TweenPtr> snapshot = list;
        for (const auto& t : snapshot) {
            if (t->IsActive() && !t->IsNested() && t->Target() == target) {
                t->Kill(complete);
                ++killed;
            }
        }
    };
    // The running list goes first, so a tween with the same target that its callbacks add to
    // pending_ is killed by the second pass and counted too.
    killIn(running_);
    killIn(pending_);
    return killed;
}

void TweenManager::KillAll(bool complete) {
    std::vector<TweenPtr> all = running_;
    all.insert(all.end(), pending_.begin(), pending_.end());
    for (const auto& t : all) {
        if (t->IsActive() && !t->IsNested())
            t->Kill(complete);
    }
    // During Update the list must keep its size for the index loop; the erase at its end removes
    // the dead entries.
    if (!updating_)
        running_.clear();
    pending_.clear();
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t n = 0;
    // Killed tweens stay listed until the next Update, so the list sizes would count too many.
    for (const auto& t : running_)
        n += (t->IsActive() && !t->IsNested()) ? 1 : 0;
    for (const auto& t : pending_)
        n += (t->IsActive() && !t->IsNested()) ? 1 : 0;
    return n;
}

}  // namespace engine
