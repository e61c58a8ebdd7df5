#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace engine {

class Time;

// Handle of a delayed or repeating call; 0 is no call.
using TimerId = std::uint64_t;

// Delayed and repeating calls, counted in scaled frame time and run at the timer stage of the
// frame. Calls due in the same pass run in order of due time, then of creation. A call made
// during a pass that is already due waits for the next pass. A repeating call that fell
// behind catches up within the pass. Every call has an owner (any address; components pass
// themselves) so that all of an owner's calls can be cancelled together.
class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    TimerId Invoke(const void* owner, float delay, std::function<void()> fn);
    // First run after `firstDelay` (0: at the next timer pass, the same frame when called
    // before it), then every `interval`; an interval <= 0 runs once per frame.
    TimerId InvokeRepeating(const void* owner, float firstDelay, float interval,
                            std::function<void()> fn);
    // Safe from inside a call, including the call cancelling itself.
    bool Cancel(TimerId id);
    std::size_t CancelAll(const void* owner);
    bool IsPending(TimerId id) const { return entries_.count(id) != 0; }
    bool HasCalls(const void* owner) const { return owned_.count(owner) != 0; }
    std::size_t Count() const { return entries_.size(); }

    void Run();
    void Clear();

private:
    struct Entry {
        const void* owner;
        double due;
        float interval;
        bool repeating;
        std::function<void()> fn;
    };
    using Key = std::pair<double, TimerId>;

    TimerId Add(const void* owner, double due, float interval, bool repeating,
                std::function<void()> fn);
    void Erase(std::unordered_map<TimerId, Entry>::iterator it);

    const Time& time_;
    std::unordered_map<TimerId, Entry> entries_;
    std::map<Key, TimerId> queue_;
    // Each owner's calls: tearing down many owners costs what they own, not what all own.
    std::unordered_map<const void*, std::unordered_set<TimerId>> owned_;
    TimerId nextId_ = 1;
};

}  // namespace engine
