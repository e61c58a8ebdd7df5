/*
 * Drives coroutines, each held in an entry that carries its owner, its wake-up time and its
 * stopped and running flags. Start and Step both go through Run, which resumes the coroutine and
 * then either arms its next wait or marks it stopped. Step asks Ready first, so a wait is judged
 * on later passes against what Arm stored. Stopping only flags an entry and frees its coroutine;
 * Compact removes the entry itself once stepping_ is back to 0, so loops over the entries stay
 * valid.
 */
#include "engine/core/routine_runner.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/time.h"

namespace engine {

namespace {
constexpr double kTolerance = 1e-6;
}

RoutineRunner::~RoutineRunner() {
    Clear();
}

Routine::promise_type& RoutineRunner::Innermost(Routine& r) {
    Routine::promise_type* p = &r.handle().promise();
    while (!p->child.empty())
        p = &p->child.back().handle().promise();
    return *p;
}

bool RoutineRunner::Resume(Entry& e) {
    for (;;) {
        // The path from the outer routine down to the innermost one, rebuilt each turn because a
        // resume can add or end a nested routine. If A awaits B, A's resume stores B as its child,
        // the next turn resumes B, and when B ends the child is cleared and A is resumed again.
        std::vector<Routine*> chain{&e.routine};
        for (;;) {
            auto& p = chain.back()->handle().promise();
            if (p.child.empty())
                break;
            chain.push_back(&p.child.back());
        }
        Routine* r = chain.back();
        r->handle().resume();
        if (e.stopped)
            return true;
        auto& p = r->handle().promise();
        // An error in a nested routine leaves through here and ends the whole entry; the awaiting
        // parent is not resumed and cannot catch it.
        if (p.error)
            std::rethrow_exception(std::exchange(p.error, nullptr));
        // A routine that awaits a nested one runs it at once up to its first wait.
        if (!p.child.empty())
            continue;
        if (!r->Done())
            return false;
        if (chain.size() == 1)
            return true;
        // The nested routine ended: its parent goes on in the same step.
        chain[chain.size() - 2]->handle().promise().child.clear();
    }
}

void RoutineRunner::Arm(Entry& e) {
    auto& p = Innermost(e.routine);
    // Every wait ends on a later frame than the one it began in, even when it began at the
    // update stage before this frame's routine pass.
    e.resumeFrame = time_.FrameCount() + 1;
    switch (p.wait.kind) {
        case Wait::Kind::Seconds:
            e.resumeAt = time_.TimeSinceStart() + p.wait.amount;
            break;
        case Wait::Kind::SecondsRealtime:
            e.resumeAt = time_.UnscaledTimeSinceStart() + p.wait.amount;
            break;
        case Wait::Kind::Frames:
            // WaitFrames(3) begun on frame 10 resumes on frame 13; 0 or a negative count is raised
            // to 1 and resumes on frame 11.
            e.resumeFrame =
                time_.FrameCount() + static_cast<std::uint64_t>(std::max(1.0, p.wait.amount));
            break;
        default:
            break;
    }
}

// The frame check comes first, so a condition is not called in the frame its wait began. A missing
// condition counts as met for both Until and While, so such a wait lasts one frame.
bool RoutineRunner::Ready(Entry& e) {
    if (time_.FrameCount() < e.resumeFrame)
        return false;
    auto& p = Innermost(e.routine);
    switch (p.wait.kind) {
        case Wait::Kind::NextFrame:
        case Wait::Kind::Frames:
            return true;
        case Wait::Kind::Seconds:
            // The tolerance keeps rounding in the summed time from costing a frame: a wait due at
            // 2.5 also ends at 2.4999995.
            return time_.TimeSinceStart() + kTolerance >= e.resumeAt;
        case Wait::Kind::SecondsRealtime:
            return time_.UnscaledTimeSinceStart() + kTolerance >= e.resumeAt;
        case Wait::Kind::Until:
            return !p.wait.condition || p.wait.condition();
        case Wait::Kind::While:
            return !p.wait.condition || !p.wait.condition();
    }
    return true;
}

void RoutineRunner::Run(Entry& e) {
    e.running = true;
    ++stepping_;
    bool ended = true;
    try {
        ended = Resume(e);
    } catch (...) {
        --stepping_;
        // Must be cleared before MarkStopped, which leaves the coroutine of a running entry
        // undestroyed.
        e.running = false;
        MarkStopped(e);
        throw;
    }
    --stepping_;
    e.running = false;
    if (ended || e.stopped) {
        MarkStopped(e);
    } else {
        Arm(e);
    }
}

RoutineId RoutineRunner::Start(const void* owner, Routine routine) {
    if (!routine.Valid() || routine.Done())
        return 0;
    RoutineId id = nextId_++;
    entries_.push_back(std::make_unique<Entry>(Entry{id, owner, std::move(routine)}));
    Entry& e = *entries_.back();
    // Listed before its first step, so the routine can already be stopped through its owner while
    // it runs.
    owned_[owner].push_back(&e);
    Run(e);
    // Read before Compact, which may free the entry.
    bool alive = !e.stopped;
    if (stepping_ == 0)
        Compact();
    return alive ? id : 0;
}

bool RoutineRunner::Stop(RoutineId id) {
    for (auto& e : entries_) {
        if (e->id != id || e->stopped)
            continue;
        MarkStopped(*e);
        return true;
    }
    return false;
}

std::size_t RoutineRunner::StopAll(const void* owner) {
    auto owned = owned_.find(owner);
    if (owned == owned_.end())
        return 0;
    std::size_t n = 0;
    for (Entry* e : owned->second) {
        // Stopped entries stay in the owner's list until Compact, so they are skipped to keep them
        // out of the count.
        if (e->stopped)
            continue;
        MarkStopped(*e);
        ++n;
    }
    return n;
}

// Replacing the routine destroys its coroutine along with any nested one held in its promise. The
// handle is then empty, so callers test `stopped` before reaching for the promise.
void RoutineRunner::MarkStopped(Entry& e) {
    e.stopped = true;
    stoppedAny_ = true;
    // A running routine is destroyed once it suspends.
    if (!e.running)
        e.routine = Routine();
}

bool RoutineRunner::IsRunning(RoutineId id) const {
    for (const auto& e : entries_) {
        if (e->id == id)
            return !e->stopped;
    }
    return false;
}

std::size_t RoutineRunner::Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->stopped; }));
}

void RoutineRunner::Step() {
    // Fixed up front so that routines started during the pass are left for the next one. New
    // entries may reallocate the vector, but each Entry stays where it is.
    const std::size_t n = entries_.size();
    ++stepping_;
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (e.stopped || !Ready(e))
            continue;
        Run(e);
    }
    --stepping_;
    if (stepping_ == 0)
        Compact();
}

void RoutineRunner::Compact() {
    if (!stoppedAny_)
        return;
    stoppedAny_ = false;
    const auto removable = [](const Entry* e) { return e->stopped && !e->running; };
    std::unordered_set<const void*> owners;
    for (const auto& e : entries_) {
        if (removable(e.get()))
            owners.insert(e->owner);
        else if (e->stopped)
            stoppedAny_ = true;  // removed once it suspends
    }
    // The owner lists go first: they hold raw pointers that `removable` reads, and erasing from
    // entries_ frees what they point to.
    for (const void* owner : owners) {
        auto owned = owned_.find(owner);
        std::erase_if(owned->second, removable);
        if (owned->second.empty())
            owned_.erase(owned);
    }
    std::erase_if(entries_, [&](const auto& e) { return removable(e.get()); });
}

void RoutineRunner::Clear() {
    for (auto& e : entries_)
        MarkStopped(*e);
    // When called from inside a routine, removal is left to the pass or Start that is under way.
    if (stepping_ == 0)
        Compact();
}

}  // namespace engine
