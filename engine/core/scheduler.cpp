/*
 * Keeps each call in entries_ by id, with queue_ ordering ids by due time and owned_ grouping them
 * by owner. Adding and cancelling update all three. Run takes due ids off the front of the queue,
 * calls them, and puts back at the end those that must wait for another pass.
 */
#include "engine/core/scheduler.h"

#include <limits>

#include "engine/core/time.h"

namespace engine {

namespace {
// Due times are sums of float steps; a call due "now" must not slip a frame on rounding.
constexpr double kDueTolerance = 1e-6;
}  // namespace

TimerId Scheduler::Add(const void* owner, double due, float interval, bool repeating,
                       std::function<void()> fn) {
    TimerId id = nextId_++;
    entries_.emplace(id, Entry{owner, due, interval, repeating, std::move(fn)});
    queue_.emplace(Key{due, id}, id);
    owned_[owner].insert(id);
    return id;
}

// Leaves queue_ alone: the queue key is built from the entry's due time, so callers remove it
// before the entry goes.
void Scheduler::Erase(std::unordered_map<TimerId, Entry>::iterator it) {
    auto owned = owned_.find(it->second.owner);
    owned->second.erase(it->first);
    if (owned->second.empty())
        owned_.erase(owned);
    entries_.erase(it);
}

TimerId Scheduler::Invoke(const void* owner, float delay, std::function<void()> fn) {
    if (!fn)
        return 0;
    // A negative delay counts as 0, so a call is not due before the current time.
    double due = time_.TimeSinceStart() + (delay > 0.0f ? delay : 0.0f);
    return Add(owner, due, 0.0f, false, std::move(fn));
}

TimerId Scheduler::InvokeRepeating(const void* owner, float firstDelay, float interval,
                                   std::function<void()> fn) {
    if (!fn)
        return 0;
    double due = time_.TimeSinceStart() + (firstDelay > 0.0f ? firstDelay : 0.0f);
    return Add(owner, due, interval, true, std::move(fn));
}

bool Scheduler::Cancel(TimerId id) {
    auto it = entries_.find(id);
    if (it == entries_.end())
        return false;
    // Needs exactly the due time that was queued. A call deferred by a running pass has no key,
    // and this then erases nothing.
    queue_.erase(Key{it->second.due, id});
    Erase(it);
    return true;
}

std::size_t Scheduler::CancelAll(const void* owner) {
    auto owned = owned_.find(owner);
    if (owned == owned_.end())
        return 0;
    const std::unordered_set<TimerId> ids = std::move(owned->second);
    owned_.erase(owned);
    for (TimerId id : ids) {
        auto it = entries_.find(id);
        queue_.erase(Key{it->second.due, id});
        entries_.erase(it);
    }
    return ids.size();
}

void Scheduler::Run() {
    const double now = time_.TimeSinceStart() + kDueTolerance;
    const TimerId barrier = nextId_;  // calls made during this pass wait for the next one
    std::vector<TimerId> deferred;
    while (!queue_.empty()) {
        auto first = queue_.begin();
        if (first->first.first > now)
            break;
        TimerId id = first->second;
        queue_.erase(first);
        // Taken out of the queue rather than skipped, or it would stay at the front and the loop
        // would not advance.
        if (id >= barrier) {
            deferred.push_back(id);
            continue;
        }
        auto it = entries_.find(id);
        if (it == entries_.end())
            continue;
        Entry& e = it->second;
        if (e.repeating) {
            // Reschedule before the call, so that the call may cancel itself.
            if (e.interval > 0.0f) {
                // Counted from the old due time, not from now, so lateness does not add up. Due at
                // 1.0 with interval 0.5, a pass at 2.1 calls it for 1.0, 1.5 and 2.0 and leaves it
                // due at 2.5.
                e.due += e.interval;
                queue_.emplace(Key{e.due, id}, id);
            } else {
                // Queued again at once, it would still be due and this loop would not end.
                e.due = time_.TimeSinceStart();
                deferred.push_back(id);
            }
            auto fn = e.fn;  // the entry may be erased by the call
            fn();
        } else {
            // Moved out first because Erase destroys the entry; during the call the id is no
            // longer pending.
            auto fn = std::move(e.fn);
            Erase(it);
            fn();
        }
    }
    for (TimerId id : deferred) {
        auto it = entries_.find(id);
        // A call made later in the pass may have cancelled a deferred one.
        if (it != entries_.end())
            queue_.emplace(Key{it->second.due, id}, id);
    }
}

void Scheduler::Clear() {
    entries_.clear();
    queue_.clear();
    owned_.clear();
}

}  // namespace engine
