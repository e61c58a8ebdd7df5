/*
 * Lays child tweens and callbacks on a timeline and plays them from the sequence's own progress.
 * The building calls record entries and stretch the total duration; Apply turns progress into
 * seconds and advances each child by the part it has not played yet. Rewinding clears that
 * bookkeeping so the next cycle can replay the entries.
 */
#include "engine/tween/sequence.h"

#include <algorithm>
#include <utility>

namespace engine {

void Sequence::Add(float start, const TweenPtr& tween) {
    if (!tween)
        return;
    tween->nested_ = true;
    Entry e;
    e.start = start;
    const float full = tween->FullDuration();
    // A negative full duration has no usable length, so the slot takes the delay plus one
    // duration.
    e.length = full < 0.0f ? tween->delay_ + tween->duration_ : full;
    e.tween = tween;
    lastStart_ = start;
    duration_ = std::max(duration_, start + e.length);
    entries_.push_back(std::move(e));
}

Sequence& Sequence::Append(const TweenPtr& tween) {
    Add(appendAt_, tween);
    // The append point never moves back. Appending 2 s and joining 3 s makes the next Append start
    // at 3 s.
    if (tween)
        appendAt_ = std::max(appendAt_, lastStart_ + entries_.back().length);
    return *this;
}

Sequence& Sequence::Join(const TweenPtr& tween) {
    Add(lastStart_, tween);
    if (tween)
        appendAt_ = std::max(appendAt_, lastStart_ + entries_.back().length);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const TweenPtr& tween) {
    Add(std::max(0.0f, atSeconds), tween);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    appendAt_ += std::max(0.0f, seconds);
    duration_ = std::max(duration_, appendAt_);
    return *this;
}

Sequence& Sequence::AppendCallback(Callback cb) {
    return InsertCallback(appendAt_, std::move(cb));
}

Sequence& Sequence::InsertCallback(float atSeconds, Callback cb) {
    Entry e;
    e.start = std::max(0.0f, atSeconds);
    e.callback = std::move(cb);
    duration_ = std::max(duration_, e.start);
    entries_.push_back(std::move(e));
    return *this;
}

void Sequence::Apply(float p) {
    const float now = p * duration_;
    // Play forward only: children and callbacks run in timeline order up to `now`.
    if (now < time_)
        return;
    time_ = now;
    for (auto& e : entries_) {
        if (e.done || now < e.start)
            continue;
        if (e.callback) {
            // Marked before the call, so a nested Apply cannot fire the callback again.
            e.done = true;
            e.callback();
            // The callback may have ended this sequence, in which case the remaining entries must
            // not run.
            if (!IsActive())
                return;
            continue;
        }
        const float target = std::min(now - e.start, e.length);
        // Children take time steps, not positions: an entry starting at 1 s with 0.2 s played gets
        // 0.3 s at time 1.5.
        const float step = target - e.played;
        // The second condition lets a zero-length child run once, although its step is 0.
        if (step > 0.0f || (e.length <= 0.0f && !e.done)) {
            e.played = target;
            if (!e.tween->Advance(step) || target >= e.length)
                e.done = true;
            if (!IsActive())
                return;
        }
        if (e.done && e.tween->IsActive())
            e.tween->Kill(true);
    }
}

void Sequence::CycleEnded() {
    // Plays whatever is left up to the end before the rewind clears the progress.
    Apply(1.0f);
    RewindEntries();
}

void Sequence::Rewind() {
    Tween::Rewind();
    RewindEntries();
}

void Sequence::RewindEntries() {
    // Without this reset Apply would ignore the next cycle, as its times lie before the old one.
    time_ = 0.0f;
    for (auto& e : entries_) {
        e.played = 0.0f;
        e.done = false;
        if (e.tween)
            e.tween->Rewind();
    }
}

}  // namespace engine
