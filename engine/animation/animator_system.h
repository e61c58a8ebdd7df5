#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/application.h"

namespace engine {

class Animator;

// Steps the enabled animators of one Application at the animation order of the late update;
// provided as a service, where animators find it when they are enabled.
class AnimatorSystem {
public:
    explicit AnimatorSystem(Application& app);
    ~AnimatorSystem();
    AnimatorSystem(const AnimatorSystem&) = delete;
    AnimatorSystem& operator=(const AnimatorSystem&) = delete;

    void Update(float deltaTime);
    std::size_t Count() const;

private:
    friend class Animator;
    void Add(Animator& animator);
    void Remove(Animator& animator);

    Application& app_;
    SystemRegistration registration_;
    std::vector<Animator*> animators_;
    bool updating_ = false;
};

}  // namespace engine
