#pragma once

#include <functional>
#include <memory>

#include "engine/tween/ease.h"

namespace engine {

enum class LoopType {
    Restart,  // every cycle runs start -> end
    Yoyo,     // odd cycles run end -> start
};

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

// A motion over time: delay, then `loops` cycles of `duration` seconds (-1 loops: forever).
// Created through TweenManager (which drives it from the frame loop) and configured by
// chaining setters before the first update. Handles stay valid after the tween ends.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Callback = std::function<void()>;

    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    Tween& SetEase(Ease ease);
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetDelay(float seconds);
    // The duration given at creation is a speed in units per second; the duration is
    // worked out from the distance when the tween starts.
    Tween& SetSpeedBased(bool speedBased = true);
    // Advance with unscaled time.
    Tween& SetUpdate(bool ignoreTimeScale);
    // Lets TweenManager::Kill(target) find the tween.
    Tween& SetTarget(const void* target);
    // The tween is killed (without completing) as soon as `alive` returns false.
    Tween& SetLink(std::function<bool()> alive);
    Tween& OnStart(Callback cb);
    Tween& OnUpdate(Callback cb);
    Tween& OnStepComplete(Callback cb);
    Tween& OnComplete(Callback cb);
    Tween& OnKill(Callback cb);

    // Stops the tween; with complete = true it first jumps to its end and fires OnComplete.
    void Kill(bool complete = false);
    void Complete() { Kill(true); }
    void Pause() { paused_ = true; }
    void Play() { paused_ = false; }

    bool IsActive() const { return active_; }
    bool IsPlaying() const { return active_ && !paused_; }
    bool IsComplete() const { return completed_; }
    bool IgnoresTimeScale() const { return ignoreTimeScale_; }
    const void* Target() const { return target_; }
    float Duration() const { return duration_; }
    // Delay plus every cycle; negative for infinite loops.
    float FullDuration() const;
    int CompletedLoops() const { return completedLoops_; }
    bool IsNested() const { return nested_; }

    // Moves the tween forward by dt seconds; false once it has ended. Called by the manager
    // (or by the sequence holding it).
    bool Advance(float dt);

protected:
    explicit Tween(float duration) : duration_(duration) {}

    // Reads start values when the delay has run out (and turns a speed into a duration).
    virtual void Startup() {}
    // Shows the tween at eased progress p in [0, 1] (0 = start value).
    virtual void Apply(float p) = 0;
    // Back to the state before Startup, so that a looping sequence can replay it.
    virtual void Rewind();
    // A cycle ended and another one follows.
    virtual void CycleEnded() {}

    bool speedBased_ = false;
    float duration_;

private:
    friend class Sequence;
    friend class TweenManager;

    float CycleProgress(int cycle, float position) const;
    void Finish(bool completed);

    Ease ease_ = kDefaultEase;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    float delay_ = 0.0f;
    float delayLeft_ = 0.0f;
    float position_ = 0.0f;
    int completedLoops_ = 0;
    bool ignoreTimeScale_ = false;
    bool started_ = false;
    bool delayArmed_ = false;
    bool active_ = true;
    bool paused_ = false;
    bool completed_ = false;
    bool nested_ = false;
    const void* target_ = nullptr;
    std::function<bool()> link_;
    Callback onStart_, onUpdate_, onStepComplete_, onComplete_, onKill_;
};

}  // namespace engine
