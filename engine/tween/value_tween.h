#pragma once

#include <cmath>
#include <functional>
#include <utility>

#include <glm/glm.hpp>

#include "engine/tween/tween.h"

namespace engine {

namespace tween_detail {
inline float Distance(float a, float b) {
    return std::fabs(b - a);
}
template <class V>
float Distance(const V& a, const V& b) {
    return glm::length(b - a);
}
}  // namespace tween_detail

// Tweens any value reached through a getter and a setter: float, glm::vec2/3/4 (a colour is
// a vec4). The start value is read when the delay has run out, unless From() fixed it.
template <class T>
class ValueTween : public Tween {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    ValueTween(Getter getter, Setter setter, T end, float duration)
        : Tween(duration),
          getter_(std::move(getter)),
          setter_(std::move(setter)),
          end_(end),
          speedOrDuration_(duration) {}

    ValueTween& From(T start) {
        start_ = start;
        hasFrom_ = true;
        return *this;
    }
    // The end value is an offset from the start value.
    ValueTween& SetRelative(bool relative = true) {
        relative_ = relative;
        return *this;
    }

    const T& StartValue() const { return start_; }
    const T& EndValue() const { return resolvedEnd_; }

protected:
    void Startup() override {
        // A replay (looping sequence) starts again from the first start value.
        if (!hasFrom_) {
            start_ = getter_();
            hasFrom_ = true;
        }
        resolvedEnd_ = relative_ ? start_ + end_ : end_;
        if (speedBased_) {
            const float distance = tween_detail::Distance(start_, resolvedEnd_);
            duration_ = speedOrDuration_ > 0.0f ? distance / speedOrDuration_ : 0.0f;
        }
    }
    void Apply(float p) override { setter_(start_ + (resolvedEnd_ - start_) * p); }

private:
    Getter getter_;
    Setter setter_;
    T start_{};
    T end_;
    T resolvedEnd_{};
    float speedOrDuration_;
    bool hasFrom_ = false;
    bool relative_ = false;
};

}  // namespace engine
