#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/animator_state_machine.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace engine {

class AnimatorSystem;
class Transform;

// Plays a controller on the transforms below its object: at the animation order of the late
// update (before the components' late updates) it advances the state machine by the scaled
// frame time times `Speed`, then poses the current state's clip. Parameters set during a
// frame are seen by that frame's step. Disabling the animator resets its state and parameters.
class Animator : public Cloneable<Animator> {
public:
    Animator() = default;
    Animator(const Animator& other)
        : Cloneable(other), controller_(other.controller_), speed_(other.speed_) {}
    ~Animator() override;

    // Restarts the state machine in the default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return controller_.get(); }

    float Speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }

    // Unknown names (or names of another type) log a warning and change nothing.
    void SetBool(const std::string& name, bool value);
    void SetFloat(const std::string& name, float value);
    void SetInteger(const std::string& name, int value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetBool(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;

    // Jumps to the state; false (and a warning) for an unknown name.
    bool Play(const std::string& stateName);
    AnimatorStateInfo GetCurrentStateInfo() const;
    bool HasController() const { return machine_ != nullptr; }

    // One step of `deltaTime` seconds (before Speed): transitions, time, behaviours, pose.
    void Step(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimatorSystem;

    void Restart(bool reportMissing);
    void Warn(const std::string& name) const;
    void Pose();
    Transform* Bound(int clip, std::size_t curve);

    std::shared_ptr<const AnimatorController> controller_;
    std::unique_ptr<AnimatorStateMachine> machine_;
    // Per clip and curve: the transform it drives, looked up on first use.
    std::vector<std::vector<Ref<Transform>>> bindings_;
    std::vector<std::vector<bool>> bound_;
    float speed_ = 1.0f;
    AnimatorSystem* system_ = nullptr;
};

}  // namespace engine
