#pragma once

#include <vector>

#include "engine/tween/tween.h"

namespace engine {

// Tweens and callbacks placed on one timeline. Children are driven by the sequence only
// (the manager no longer advances them); their own loops and delays count in their slot.
// A looping sequence replays its children from their start values (Restart only: a yoyo
// sequence loops as Restart). Children must not loop forever or be speed based.
class Sequence : public Tween {
public:
    Sequence() : Tween(0.0f) { SetEase(Ease::Linear); }

    Sequence& Append(const TweenPtr& tween);
    // Starts at the same time as the last appended or joined tween.
    Sequence& Join(const TweenPtr& tween);
    Sequence& Insert(float atSeconds, const TweenPtr& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(Callback cb);
    Sequence& InsertCallback(float atSeconds, Callback cb);

protected:
    void Startup() override {}
    void Apply(float p) override;
    void Rewind() override;
    void CycleEnded() override;

private:
    struct Entry {
        float start = 0.0f;
        float length = 0.0f;
        TweenPtr tween;
        Callback callback;
        float played = 0.0f;
        bool done = false;
    };

    void Add(float start, const TweenPtr& tween);
    void RewindEntries();

    std::vector<Entry> entries_;
    float appendAt_ = 0.0f;
    float lastStart_ = 0.0f;
    float time_ = 0.0f;
};

}  // namespace engine
