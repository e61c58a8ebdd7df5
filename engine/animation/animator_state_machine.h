#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/state_machine_behaviour.h"

namespace engine {

// The running state of one animator over a shared controller: parameter values, the current
// state and its time. Each Update takes at most one transition (any-state transitions first,
// then the current state's, in asset order), then advances the state's time and runs its
// behaviours' updates. A trigger stays set until a transition that uses it is taken.
class AnimatorStateMachine {
public:
    // Behaviours are created from StateBehaviourRegistry; unknown names are reported in
    // `missingBehaviours` and skipped. `owner` is handed to the behaviours (may be null when
    // there are none).
    AnimatorStateMachine(std::shared_ptr<const AnimatorController> controller, Animator* owner);

    const AnimatorController& Controller() const { return *controller_; }
    const std::vector<std::string>& MissingBehaviours() const { return missingBehaviours_; }

    // Unknown names, or names of another type, return false and change nothing.
    bool SetBool(const std::string& name, bool value);
    bool SetFloat(const std::string& name, float value);
    bool SetInteger(const std::string& name, int value);
    bool SetTrigger(const std::string& name);
    bool ResetTrigger(const std::string& name);
    bool GetBool(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    int GetInteger(const std::string& name) const;

    // Enters the default state (behaviours' OnStateEnter); Update does it on first use.
    void Start();
    void Update(float deltaTime);
    // Jumps to a state at once, ignoring transitions; false for an unknown name.
    bool Play(const std::string& stateName);

    int CurrentStateIndex() const { return current_; }
    const AnimatorState& CurrentState() const { return controller_->states[current_]; }
    AnimatorStateInfo CurrentStateInfo() const;
    float SecondsInState() const { return seconds_; }
    const TransformClip* CurrentClip() const;

private:
    bool Set(const std::string& name, AnimatorParameterType type, float value);
    bool Get(const std::string& name, AnimatorParameterType type, float& value) const;
    bool ConditionsHold(const AnimatorTransition& t) const;
    void Take(const AnimatorTransition& t);
    void Enter(int state);
    float StateLength(int state) const;

    std::shared_ptr<const AnimatorController> controller_;
    Animator* owner_;
    std::vector<float> values_;
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours_;
    std::vector<std::string> missingBehaviours_;
    int current_ = 0;
    float seconds_ = 0.0f;
    float normalizedTime_ = 0.0f;
    bool started_ = false;
};

}  // namespace engine
