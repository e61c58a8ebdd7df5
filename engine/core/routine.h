#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// What a routine waits for before it is stepped again.
struct Wait {
    enum class Kind { NextFrame, Seconds, SecondsRealtime, Frames, Until, While };
    Kind kind = Kind::NextFrame;
    double amount = 0.0;
    std::function<bool()> condition;
};

inline Wait NextFrame() {
    return {};
}
// Scaled seconds; a wait of 0 or less resumes at the next frame.
inline Wait WaitSeconds(double seconds) {
    return {Wait::Kind::Seconds, seconds, {}};
}
inline Wait WaitSecondsRealtime(double seconds) {
    return {Wait::Kind::SecondsRealtime, seconds, {}};
}
// WaitFrames(1) is NextFrame.
inline Wait WaitFrames(int frames) {
    return {Wait::Kind::Frames, static_cast<double>(frames), {}};
}
// Checked once per frame from the next frame on.
inline Wait WaitUntil(std::function<bool()> condition) {
    return {Wait::Kind::Until, 0.0, std::move(condition)};
}
inline Wait WaitWhile(std::function<bool()> condition) {
    return {Wait::Kind::While, 0.0, std::move(condition)};
}

// A resumable routine: a C++20 coroutine returning Routine that co_awaits Wait values, or
// another Routine to run it to its end first.
//
//     engine::Routine Blink(GameObject* obj) {
//         for (int i = 0; i < 3; ++i) { obj->SetActive(!obj->ActiveSelf());
//                                       co_await engine::WaitSeconds(0.5); }
//     }
//
// Pass arguments by value: a coroutine outlives the caller's temporaries (and a lambda
// coroutine must not capture what dies before it ends).
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        Wait wait;
        std::vector<Routine> child;  // the nested routine being awaited (zero or one)
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(Wait w) {
            wait = std::move(w);
            return {};
        }
        std::suspend_always await_transform(Routine&& r);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(h_); }
    bool Done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }

private:
    explicit Routine(Handle h) : h_(h) {}
    void Reset() {
        if (h_)
            h_.destroy();
        h_ = {};
    }
    Handle h_;
};

inline std::suspend_always Routine::promise_type::await_transform(Routine&& r) {
    child.clear();
    child.push_back(std::move(r));
    wait = {};
    return {};
}

// Handle of a running routine; 0 is none.
using RoutineId = std::uint64_t;

}  // namespace engine
