#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/application.h"
#include "engine/tween/sequence.h"
#include "engine/tween/text_tween.h"
#include "engine/tween/tween.h"
#include "engine/tween/value_tween.h"

namespace engine {

// Owns the running tweens and advances them once per frame. A tween created during Update
// starts with the next one.
class TweenManager {
public:
    // Driven by hand through Update.
    TweenManager() = default;
    // Driven by the Application at the tween order of the timer stage, and provided to it as
    // a service (where the transform shortcuts find it).
    explicit TweenManager(Application& app);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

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

    void Add(const TweenPtr& tween);
    void Update(float deltaTime, float unscaledDeltaTime);

    // Kills every tween with that target; returns how many.
    std::size_t Kill(const void* target, bool complete = false);
    void KillAll(bool complete = false);
    std::size_t ActiveCount() const;

private:
    Application* app_ = nullptr;
    SystemRegistration registration_;
    std::vector<TweenPtr> running_;
    std::vector<TweenPtr> pending_;
    bool updating_ = false;
};

}  // namespace engine
