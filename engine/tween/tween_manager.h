#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "engine/tween/value_tween.h"

namespace engine {

// Owns the running tweens and advances them once per frame (the delayed calls / routines /
// tweens stage of the frame loop). A tween created during Update starts with the next one.
class TweenManager {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The process-wide manager that the frame loop drives.
    static TweenManager& Default();

    template <class T>
    std::shared_ptr<ValueTween<T>> To(typename ValueTween<T>::Getter getter,
                                      typename ValueTween<T>::Setter setter, T end,
                                      float duration) {
        auto t =
            std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration);
        Add(t);
        return t;
    }
    std::shared_ptr<TextTween> ToText(TextTween::Getter getter, TextTween::Setter setter,
                                      std::string end, float duration);
    std::shared_ptr<Sequence> NewSequence();
    // A tween that only waits, then completes (for OnComplete callbacks).
    TweenPtr Delay(float seconds);

    void Add(const TweenPtr& tween);
    void Update(float deltaTime, float unscaledDeltaTime);

    // Kills every tween with that target; returns how many.
    std::size_t Kill(const void* target, bool complete = false);
    void KillAll(bool complete = false);
    std::size_t ActiveCount() const;

private:
    std::vector<TweenPtr> running_;
    std::vector<TweenPtr> pending_;
    bool updating_ = false;
};

}  // namespace engine
