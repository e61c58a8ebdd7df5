#pragma once

#include <string>

namespace engine {

class Animator;

// What a state behaviour sees of the state it is attached to.
struct AnimatorStateInfo {
    std::string name;
    int index = -1;
    // Whole loops plus the fraction of the current one; 1 = the clip played once.
    float normalizedTime = 0.0f;
    float length = 1.0f;  // seconds
    float speed = 1.0f;
};

// Code attached to an animator state (by type name in the controller asset); one instance per
// animator and state. The animator passed in is the one playing the state.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& info) {
        (void)animator;
        (void)info;
    }
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& info) {
        (void)animator;
        (void)info;
    }
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& info) {
        (void)animator;
        (void)info;
    }
};

}  // namespace engine
