#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/transform_clip.h"

namespace engine {

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0.0f;  // bools and triggers: non-zero is set
};

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int to = 0;  // state index
    std::vector<AnimatorCondition> conditions;
    // Also waits until the state's normalized time reaches exitTime.
    bool hasExitTime = false;
    float exitTime = 1.0f;
    // Any-state transitions only: may re-enter the state that is playing.
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // index into clips; -1: no motion (length 1 s)
    float speed = 1.0f;
    std::vector<AnimatorTransition> transitions;
    std::vector<std::string> behaviours;  // StateBehaviourRegistry type names
};

// The state graph of an animator, shared by every animator made from the same asset.
struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<TransformClip> clips;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    int defaultState = 0;

    int FindState(const std::string& name) const;
    int FindParameter(const std::string& name) const;
};

// Reads a controller from its asset form:
//   {"parameters": [{"name": "IsMove", "type": "bool|float|int|trigger", "default": 0}],
//    "clips": [{"name": "walk", "length": 0.5, "loop": true, "curves": [{"path": "Body",
//               "property": "position|rotation|scale", "keys": [{"t": 0, "v": [0, 0, 0]}]}]}],
//    "states": [{"name": "walk", "clip": "walk", "speed": 1, "behaviours": ["ActionDone"],
//                "transitions": [{"to": "idle", "exitTime": 0.9, "conditions":
//                    [{"parameter": "IsMove", "mode": "if|ifNot|greater|less|equals|notEqual",
//                      "threshold": 0}]}]}],
//    "anyState": [{"to": "dead", "canTransitionToSelf": false, "conditions": [...]}],
//    "default": "idle"}
// On failure returns null and puts what is wrong, with its place in the tree, in `error`.
std::shared_ptr<const AnimatorController> ParseAnimatorController(const nlohmann::json& j,
                                                                  std::string& error);

}  // namespace engine
