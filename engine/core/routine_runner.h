#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class Time;

// Steps routines once per frame at the timer stage. Start runs the routine at once up to its
// first wait; a routine started during a pass is not stepped again in that pass. Routines
// resume in the order they were started.
class RoutineRunner {
public:
    explicit RoutineRunner(const Time& time) : time_(time) {}
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner();

    // Returns 0 when the routine ended without waiting (or is empty).
    RoutineId Start(const void* owner, Routine routine);
    // Safe from inside a routine, including the routine stopping itself (it then runs on to
    // its next wait and ends there).
    bool Stop(RoutineId id);
    std::size_t StopAll(const void* owner);
    bool IsRunning(RoutineId id) const;
    std::size_t Count() const;

    void Step();
    void Clear();

private:
    struct Entry {
        RoutineId id;
        const void* owner;
        Routine routine;
        bool stopped = false;
        bool running = false;
        double resumeAt = 0.0;
        std::uint64_t resumeFrame = 0;  // no wait ends before this frame
    };

    // Resumes the innermost routine; returns true when the entry has ended.
    bool Resume(Entry& e);
    void Run(Entry& e);
    void Arm(Entry& e);
    bool Ready(Entry& e);
    void MarkStopped(Entry& e);
    void Compact();
    static Routine::promise_type& Innermost(Routine& r);

    const Time& time_;
    // Stable addresses: a routine may start or stop others while it runs.
    std::vector<std::unique_ptr<Entry>> entries_;
    // Each owner's entries until they are compacted away, so that stopping an owner's routines
    // costs what it owns; `stoppedAny_` keeps a compaction with nothing to remove from walking.
    std::unordered_map<const void*, std::vector<Entry*>> owned_;
    bool stoppedAny_ = false;
    RoutineId nextId_ = 1;
    int stepping_ = 0;
};

}  // namespace engine
