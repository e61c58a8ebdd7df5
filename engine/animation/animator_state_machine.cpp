/*
 * Runs a shared state graph for one owner, holding the values, time and behaviour instances that
 * belong to that run. Update makes sure the default state has been entered, picks a transition
 * with ConditionsHold, lets Take leave the old state and Enter begin the new one, then moves time
 * on. Play reaches Enter directly without testing conditions. Values are floats in the
 * controller's parameter order and behaviours are grouped in its state order, so the controller's
 * indices work for both. Without an owner, states and time still change but no behaviour is
 * called.
 */
#include "engine/animation/animator_state_machine.h"

#include <utility>

#include "engine/animation/state_behaviour_registry.h"

namespace engine {

// Creates the behaviours but enters no state, so no callback runs from here. `current_` is set at
// the end so that the state queries are valid before Start.
AnimatorStateMachine::AnimatorStateMachine(std::shared_ptr<const AnimatorController> controller,
                                           Animator* owner)
    : controller_(std::move(controller)), owner_(owner) {
    for (const auto& p : controller_->parameters) {
        // Triggers start unset whatever default the asset gives. One value is pushed per
        // parameter, which keeps the indices from FindParameter valid for `values_`.
        values_.push_back(p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultValue);
    }
    behaviours_.resize(controller_->states.size());
    for (std::size_t s = 0; s < controller_->states.size(); ++s) {
        for (const auto& name : controller_->states[s].behaviours) {
            auto b = StateBehaviourRegistry::Instance().Create(name);
            if (b) {
                behaviours_[s].push_back(std::move(b));
            } else {
                missingBehaviours_.push_back(name);
            }
        }
    }
    current_ = controller_->defaultState;
}

// All setters funnel through here. The type must match exactly, so SetFloat on an int parameter is
// refused and not converted.
bool AnimatorStateMachine::Set(const std::string& name, AnimatorParameterType type, float value) {
    const int i = controller_->FindParameter(name);
    if (i < 0 || controller_->parameters[i].type != type)
        return false;
    values_[i] = value;
    return true;
}

// Leaves `value` alone on failure, so the public getters return the zero or false they started
// with.
bool AnimatorStateMachine::Get(const std::string& name, AnimatorParameterType type,
                               float& value) const {
    const int i = controller_->FindParameter(name);
    if (i < 0 || controller_->parameters[i].type != type)
        return false;
    value = values_[i];
    return true;
}

bool AnimatorStateMachine::SetBool(const std::string& name, bool value) {
    return Set(name, AnimatorParameterType::Bool, value ? 1.0f : 0.0f);
}
bool AnimatorStateMachine::SetFloat(const std::string& name, float value) {
    return Set(name, AnimatorParameterType::Float, value);
}
// Stored as a float, which holds whole numbers exactly up to 16,777,216 in magnitude.
bool AnimatorStateMachine::SetInteger(const std::string& name, int value) {
    return Set(name, AnimatorParameterType::Int, static_cast<float>(value));
}
bool AnimatorStateMachine::SetTrigger(const std::string& name) {
    return Set(name, AnimatorParameterType::Trigger, 1.0f);
}
bool AnimatorStateMachine::ResetTrigger(const std::string& name) {
    return Set(name, AnimatorParameterType::Trigger, 0.0f);
}
bool AnimatorStateMachine::GetBool(const std::string& name) const {
    float v = 0.0f;
    return Get(name, AnimatorParameterType::Bool, v) && v != 0.0f;
}
float AnimatorStateMachine::GetFloat(const std::string& name) const {
    float v = 0.0f;
    Get(name, AnimatorParameterType::Float, v);
    return v;
}
int AnimatorStateMachine::GetInteger(const std::string& name) const {
    float v = 0.0f;
    Get(name, AnimatorParameterType::Int, v);
    return static_cast<int>(v);
}

// A state without a clip counts as one second long, so its normalized time equals its seconds.
float AnimatorStateMachine::StateLength(int state) const {
    const int clip = controller_->states[state].clip;
    return clip >= 0 ? controller_->clips[clip].length : 1.0f;
}

// The pointer refers into the shared controller and is null for a state without motion.
const TransformClip* AnimatorStateMachine::CurrentClip() const {
    const int clip = CurrentState().clip;
    return clip >= 0 ? &controller_->clips[clip] : nullptr;
}

AnimatorStateInfo AnimatorStateMachine::CurrentStateInfo() const {
    AnimatorStateInfo info;
    info.name = CurrentState().name;
    info.index = current_;
    info.normalizedTime = normalizedTime_;
    info.length = StateLength(current_);
    info.speed = CurrentState().speed;
    return info;
}

// All conditions must hold, so an empty list passes. With no exit time either, such a transition
// is taken at the next Update that gets to it.
bool AnimatorStateMachine::ConditionsHold(const AnimatorTransition& t) const {
    // Normalized time is not wrapped at 1, so with an exit time of 0.9 a looping clip keeps
    // passing this test after its first 90 percent.
    if (t.hasExitTime && normalizedTime_ < t.exitTime)
        return false;
    for (const auto& c : t.conditions) {
        const int i = controller_->FindParameter(c.parameter);
        if (i < 0)
            return false;
        const float v = values_[i];
        bool holds = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                holds = v != 0.0f;
                break;
            case AnimatorConditionMode::IfNot:
                holds = v == 0.0f;
                break;
            case AnimatorConditionMode::Greater:
                holds = v > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                holds = v < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                holds = v == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                holds = v != c.threshold;
                break;
        }
        if (!holds)
            return false;
    }
    return true;
}

// Clears the time before taking the snapshot, so OnStateEnter sees a normalized time of 0. Callers
// run the old state's exit callbacks first, while `current_` still names it.
void AnimatorStateMachine::Enter(int state) {
    current_ = state;
    seconds_ = 0.0f;
    normalizedTime_ = 0.0f;
    if (owner_ == nullptr)
        return;
    const AnimatorStateInfo info = CurrentStateInfo();
    for (auto& b : behaviours_[state])
        b->OnStateEnter(*owner_, info);
}

// Call only after ConditionsHold returned true for `t`: that rules out unknown parameters, so the
// index is used here without a test. Triggers are cleared before the callbacks, so one set again
// inside OnStateExit or OnStateEnter stays set for a later step.
void AnimatorStateMachine::Take(const AnimatorTransition& t) {
    // Triggers are consumed by the transition that used them.
    for (const auto& c : t.conditions) {
        const int i = controller_->FindParameter(c.parameter);
        if (controller_->parameters[i].type == AnimatorParameterType::Trigger)
            values_[i] = 0.0f;
    }
    if (owner_ != nullptr) {
        const AnimatorStateInfo info = CurrentStateInfo();
        for (auto& b : behaviours_[current_])
            b->OnStateExit(*owner_, info);
    }
    Enter(t.to);
}

void AnimatorStateMachine::Start() {
    if (started_)
        return;
    // Set before Enter so that a behaviour that leads back here does not enter the default state
    // twice.
    started_ = true;
    Enter(controller_->defaultState);
}

bool AnimatorStateMachine::Play(const std::string& stateName) {
    const int s = controller_->FindState(stateName);
    if (s < 0)
        return false;
    // Before the first start no state has been entered, so there is nothing to exit. Playing a
    // state then replaces the default, whose OnStateEnter is not called. Playing the current state
    // again exits it and restarts it from 0.
    if (started_ && owner_ != nullptr) {
        const AnimatorStateInfo info = CurrentStateInfo();
        for (auto& b : behaviours_[current_])
            b->OnStateExit(*owner_, info);
    }
    started_ = true;
    Enter(s);
    return true;
}

// Transitions are tested against the time reached in the previous step. With length 0.5, speed 1,
// exit time 0.9 and steps of 0.1, the fourth step ends at 0.8 and the fifth at 1.0, so the sixth
// takes the transition.
void AnimatorStateMachine::Update(float deltaTime) {
    Start();
    const AnimatorTransition* chosen = nullptr;
    for (const auto& t : controller_->anyStateTransitions) {
        // Without the self test, a bool that stays true would restart its target state on every
        // step.
        if ((t.to != current_ || t.canTransitionToSelf) && ConditionsHold(t)) {
            chosen = &t;
            break;
        }
    }
    if (chosen == nullptr) {
        for (const auto& t : CurrentState().transitions) {
            if (ConditionsHold(t)) {
                chosen = &t;
                break;
            }
        }
    }
    if (chosen != nullptr)
        Take(*chosen);

    // Uses the state after any transition, so a newly entered state gets the whole step at its own
    // speed and also its first OnStateUpdate now.
    seconds_ += deltaTime * CurrentState().speed;
    // A negative speed runs time backwards, and it stops at the start of the state.
    if (seconds_ < 0.0f)
        seconds_ = 0.0f;
    normalizedTime_ = seconds_ / StateLength(current_);
    if (owner_ == nullptr)
        return;
    const AnimatorStateInfo info = CurrentStateInfo();
    for (auto& b : behaviours_[current_])
        b->OnStateUpdate(*owner_, info);
}

}  // namespace engine
