/*
 * Runs the life of a tween: delay, start, cycles, then one end. Advance is the driver; it turns
 * elapsed time into a cycle and a position, CycleProgress eases that into a progress value, and
 * the subclass shows it through Apply. Both a natural end and Kill go through Finish, which clears
 * active_. Callbacks may kill the tween, so active_ is checked again after they run.
 */
#include "engine/tween/tween.h"

#include <utility>

namespace engine {

Tween& Tween::SetEase(Ease ease) {
    ease_ = ease;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    // Any negative count is stored as -1 (endless), and 0 becomes a single cycle.
    loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    loopType_ = type;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    delay_ = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
    speedBased_ = speedBased;
    return *this;
}

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    ignoreTimeScale_ = ignoreTimeScale;
    return *this;
}

Tween& Tween::SetTarget(const void* target) {
    target_ = target;
    return *this;
}

Tween& Tween::SetLink(std::function<bool()> alive) {
    link_ = std::move(alive);
    return *this;
}

Tween& Tween::OnStart(Callback cb) {
    onStart_ = std::move(cb);
    return *this;
}
Tween& Tween::OnUpdate(Callback cb) {
    onUpdate_ = std::move(cb);
    return *this;
}
Tween& Tween::OnStepComplete(Callback cb) {
    onStepComplete_ = std::move(cb);
    return *this;
}
Tween& Tween::OnComplete(Callback cb) {
    onComplete_ = std::move(cb);
    return *this;
}
Tween& Tween::OnKill(Callback cb) {
    onKill_ = std::move(cb);
    return *this;
}

float Tween::FullDuration() const {
    if (loops_ < 0)
        return -1.0f;
    // A 0.5 s delay and 3 cycles of 2 s give 6.5 s.
    return delay_ + duration_ * static_cast<float>(loops_);
}

float Tween::CycleProgress(int cycle, float position) const {
    float t = duration_ > 0.0f ? position / duration_ : 1.0f;
    // The flip comes before easing: a quarter into an odd cycle, t is 0.75, so the way back
    // retraces the same curve.
    if (loopType_ == LoopType::Yoyo && cycle % 2 == 1)
        t = 1.0f - t;
    return EaseValue(ease_, t);
}

void Tween::Rewind() {
    started_ = false;
    // Disarming makes the next Advance load the whole delay again.
    delayArmed_ = false;
    position_ = 0.0f;
    completedLoops_ = 0;
    completed_ = false;
    active_ = true;
}

void Tween::Finish(bool completed) {
    // Keeps the tween alive while its callbacks run (they may drop the last handle).
    TweenPtr self = shared_from_this();
    // Cleared before the callbacks, so a Kill from inside one returns at once and OnKill fires
    // once.
    active_ = false;
    completed_ = completed;
    if (completed && onComplete_)
        onComplete_();
    if (onKill_)
        onKill_();
}

void Tween::Kill(bool complete) {
    if (!active_)
        return;
    if (complete) {
        // Without Startup, a tween killed during its delay would have no start or end value to
        // apply. OnStart is not fired here.
        if (!started_) {
            started_ = true;
            Startup();
        }
        // The last cycle decides where it rests: two yoyo loops end on cycle 1, back at the start
        // value. An endless tween uses its current cycle.
        const int last = loops_ < 0 ? completedLoops_ : loops_ - 1;
        Apply(CycleProgress(last, duration_));
    }
    Finish(complete);
}

bool Tween::Advance(float dt) {
    if (!active_)
        return false;
    // Tested before the pause and before any getter or setter call, so even a paused tween ends
    // with its object.
    if (link_ && !link_()) {
        Finish(false);
        return false;
    }
    if (paused_)
        return true;
    TweenPtr self = shared_from_this();
    if (!delayArmed_) {
        delayArmed_ = true;
        delayLeft_ = delay_;
    }
    if (delayLeft_ > 0.0f) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0.0f)
            return true;
        // The overshoot goes to the motion: 0.2 s of delay left and a dt of 0.3 leave 0.1 s to
        // play.
        dt = -delayLeft_;
        delayLeft_ = 0.0f;
    }
    if (!started_) {
        started_ = true;
        Startup();
        if (onStart_)
            onStart_();
        if (!active_)
            return false;
    }
    if (duration_ <= 0.0f && loops_ < 0) {
        // An endless loop of nothing: rest at the end instead of spinning.
        Apply(CycleProgress(0, duration_));
        return true;
    }
    position_ += dt;
    // One large step can end several cycles: at position 2.5 with 1 s cycles, two end and the
    // third shows its middle. With zero duration, all finite loops end in this call.
    for (;;) {
        if (position_ < duration_) {
            Apply(CycleProgress(completedLoops_, position_));
            if (onUpdate_)
                onUpdate_();
            return active_;
        }
        position_ -= duration_;
        if (duration_ <= 0.0f)
            position_ = 0.0f;
        ++completedLoops_;
        if (loops_ >= 0 && completedLoops_ >= loops_) {
            Apply(CycleProgress(completedLoops_ - 1, duration_));
            if (onUpdate_)
                onUpdate_();
            if (onStepComplete_)
                onStepComplete_();
            // A callback above may already have killed the tween; finishing again would repeat
            // OnKill.
            if (active_)
                Finish(true);
            return false;
        }
        CycleEnded();
        if (onStepComplete_)
            onStepComplete_();
        if (!active_)
            return false;
    }
}

}  // namespace engine
