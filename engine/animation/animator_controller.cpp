/*
 * Turns a JSON tree into a state graph whose cross-references have been checked, and looks up its
 * states and parameters by name. ParseAnimatorController reads parameters and clips first, then
 * state names, then full states, and the any-state transitions and default last, because later
 * steps resolve names against what earlier steps stored. Clip and target-state names become
 * indices, while condition parameters stay names that are looked up again at run time. A single
 * Reader carries the error text through the helpers, and the first false return ends the parse
 * with null.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace engine {

// Linear search with an exact, case-sensitive match. The result indexes `states`, the same
// numbering that `AnimatorTransition::to` and `defaultState` use, and is -1 when nothing matches.
int AnimatorController::FindState(const std::string& name) const {
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// The first match wins, and its index is also the slot of the parameter's value in a running state
// machine. Callers must test for -1 before indexing.
int AnimatorController::FindParameter(const std::string& name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

namespace {

using json = nlohmann::json;

// Collects the first error with its path; every reader returns false once it has failed.
class Reader {
public:
    // Keeps a reference to the caller's string, which must outlive the reader. It is written only
    // on failure, so a successful parse leaves its old content in place.
    explicit Reader(std::string& error) : error_(error) {}

    // Returns false so that callers can report and leave in one statement. Each call overwrites
    // the text, so the first error survives only because callers stop at the first false.
    bool Fail(const std::string& path, const std::string& what) {
        error_ = path + ": " + what;
        return false;
    }

    // A missing optional key counts as success and leaves `out` untouched, so the caller's initial
    // value acts as the default. A key that is present with another type, null included, fails
    // even when it is optional.
    bool String(const json& j, const char* key, const std::string& path, std::string& out,
                bool required = true) {
        auto it = j.find(key);
        if (it == j.end())
            return required ? Fail(path, std::string("missing \"") + key + "\"") : true;
        if (!it->is_string())
            return Fail(path + "." + key, "expected a string");
        out = it->get<std::string>();
        return true;
    }

    // Accepts integers as well as fractions. A missing key succeeds and keeps the value already in
    // `out`, which is how the structs' member initializers become the asset's defaults.
    bool Number(const json& j, const char* key, const std::string& path, float& out) {
        auto it = j.find(key);
        if (it == j.end())
            return true;
        if (!it->is_number())
            return Fail(path + "." + key, "expected a number");
        out = it->get<float>();
        return true;
    }

    bool Bool(const json& j, const char* key, const std::string& path, bool& out) {
        auto it = j.find(key);
        if (it == j.end())
            return true;
        if (!it->is_boolean())
            return Fail(path + "." + key, "expected true or false");
        out = it->get<bool>();
        return true;
    }

    // Hands back a pointer instead of a copy: into `j` when the key exists, otherwise to a shared
    // empty array. After success callers can loop without a null test, but `j` must stay alive
    // while they do.
    bool Array(const json& j, const char* key, const std::string& path, const json*& out) {
        static const json kEmpty = json::array();
        auto it = j.find(key);
        out = &kEmpty;
        if (it == j.end())
            return true;
        if (!it->is_array())
            return Fail(path + "." + key, "expected an array");
        out = &*it;
        return true;
    }

    // Takes the value itself, not a key in an object. An array of two or four numbers is refused,
    // and the error names the whole array, not the element at fault.
    bool Vec3(const json& j, const std::string& path, glm::vec3& out) {
        if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() ||
            !j[2].is_number()) {
            return Fail(path, "expected [x, y, z]");
        }
        out = glm::vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
        return true;
    }

private:
    std::string& error_;
};

// Exact match against a small fixed table. On a miss `out` keeps its value and no error is set, so
// the caller reports the unknown word with its own path.
template <class E, std::size_t N>
bool Lookup(const std::array<std::pair<std::string_view, E>, N>& table, const std::string& name,
            E& out) {
    for (const auto& [n, e] : table) {
        if (n == name) {
            out = e;
            return true;
        }
    }
    return false;
}

constexpr std::array<std::pair<std::string_view, AnimatorParameterType>, 4> kParameterTypes{{
    {"bool", AnimatorParameterType::Bool},
    {"float", AnimatorParameterType::Float},
    {"int", AnimatorParameterType::Int},
    {"trigger", AnimatorParameterType::Trigger},
}};
constexpr std::array<std::pair<std::string_view, AnimatorConditionMode>, 6> kModes{{
    {"if", AnimatorConditionMode::If},
    {"ifNot", AnimatorConditionMode::IfNot},
    {"greater", AnimatorConditionMode::Greater},
    {"less", AnimatorConditionMode::Less},
    {"equals", AnimatorConditionMode::Equals},
    {"notEqual", AnimatorConditionMode::NotEqual},
}};
constexpr std::array<std::pair<std::string_view, ClipProperty>, 3> kProperties{{
    {"position", ClipProperty::LocalPosition},
    {"rotation", ClipProperty::LocalEulerAngles},
    {"scale", ClipProperty::LocalScale},
}};

// Fills `clip` piece by piece, so after a false return it may be half read and must be dropped.
bool ReadClip(Reader& r, const json& j, const std::string& path, TransformClip& clip) {
    if (!j.is_object())
        return r.Fail(path, "expected an object");
    const json* curves = nullptr;
    if (!r.String(j, "name", path, clip.name) || !r.Number(j, "length", path, clip.length) ||
        !r.Bool(j, "loop", path, clip.loop) || !r.Array(j, "curves", path, curves)) {
        return false;
    }
    // The state machine divides by this length to get normalized time, so zero must not get
    // through. The test comes after the read, so it also covers a length that was left at its
    // default.
    if (clip.length <= 0.0f)
        return r.Fail(path + ".length", "must be above 0");
    for (std::size_t c = 0; c < curves->size(); ++c) {
        const json& cj = (*curves)[c];
        const std::string cpath = path + ".curves[" + std::to_string(c) + "]";
        if (!cj.is_object())
            return r.Fail(cpath, "expected an object");
        TransformCurve curve;
        std::string property;
        const json* keys = nullptr;
        if (!r.String(cj, "path", cpath, curve.path, false) ||
            !r.String(cj, "property", cpath, property) || !r.Array(cj, "keys", cpath, keys)) {
            return false;
        }
        if (!Lookup(kProperties, property, curve.property)) {
            return r.Fail(cpath + ".property", "unknown property \"" + property + "\"");
        }
        for (std::size_t k = 0; k < keys->size(); ++k) {
            const json& kj = (*keys)[k];
            const std::string kpath = cpath + ".keys[" + std::to_string(k) + "]";
            // `v` is checked here because the const `operator[]` used below requires the key to
            // exist. `t` may be missing and then keeps the key's initial time.
            if (!kj.is_object() || !kj.contains("v"))
                return r.Fail(kpath, "expected {\"t\", \"v\"}");
            TransformCurve::Key key;
            if (!r.Number(kj, "t", kpath, key.time) || !r.Vec3(kj["v"], kpath + ".v", key.value)) {
                return false;
            }
            // Only a step backwards is refused: times 0, 0.5, 0.5 pass, while 0, 0.5, 0.4 fail at
            // `keys[2].t`. Equal times therefore reach the curve in asset order.
            if (!curve.keys.empty() && key.time < curve.keys.back().time) {
                return r.Fail(kpath + ".t", "keys must be in time order");
            }
            curve.keys.push_back(key);
        }
        clip.curves.push_back(std::move(curve));
    }
    return true;
}

// Used for both state and any-state lists. `c.parameters` must already be filled, and `stateNames`
// must be in the order in which the states are stored, since a position in it becomes the target
// index. Transitions keep their asset order, which decides priority when several hold.
bool ReadTransitions(Reader& r, const json& list, const std::string& path,
                     const AnimatorController& c, const std::vector<std::string>& stateNames,
                     std::vector<AnimatorTransition>& out) {
    for (std::size_t t = 0; t < list.size(); ++t) {
        const json& tj = list[t];
        const std::string tpath = path + "[" + std::to_string(t) + "]";
        if (!tj.is_object())
            return r.Fail(tpath, "expected an object");
        AnimatorTransition tr;
        std::string to;
        const json* conditions = nullptr;
        if (!r.String(tj, "to", tpath, to) ||
            !r.Bool(tj, "canTransitionToSelf", tpath, tr.canTransitionToSelf) ||
            !r.Array(tj, "conditions", tpath, conditions)) {
            return false;
        }
        auto target = std::find(stateNames.begin(), stateNames.end(), to);
        if (target == stateNames.end())
            return r.Fail(tpath + ".to", "unknown state \"" + to + "\"");
        tr.to = static_cast<int>(target - stateNames.begin());
        // The presence of the key switches the wait on, not its value: `"exitTime": 0` still sets
        // the flag, though it holds at once.
        if (tj.contains("exitTime")) {
            tr.hasExitTime = true;
            if (!r.Number(tj, "exitTime", tpath, tr.exitTime))
                return false;
        }
        for (std::size_t k = 0; k < conditions->size(); ++k) {
            const json& kj = (*conditions)[k];
            const std::string kpath = tpath + ".conditions[" + std::to_string(k) + "]";
            if (!kj.is_object())
                return r.Fail(kpath, "expected an object");
            AnimatorCondition cond;
            // Stays "if" when the asset gives no mode, so a bool or trigger condition needs only
            // its parameter name.
            std::string mode = "if";
            if (!r.String(kj, "parameter", kpath, cond.parameter) ||
                !r.String(kj, "mode", kpath, mode, false) ||
                !r.Number(kj, "threshold", kpath, cond.threshold)) {
                return false;
            }
            // Rejecting unknown names here keeps a misspelt parameter from becoming a transition
            // that can never be taken.
            if (c.FindParameter(cond.parameter) < 0) {
                return r.Fail(kpath + ".parameter", "unknown parameter \"" + cond.parameter + "\"");
            }
            if (!Lookup(kModes, mode, cond.mode)) {
                return r.Fail(kpath + ".mode", "unknown mode \"" + mode + "\"");
            }
            tr.conditions.push_back(std::move(cond));
        }
        out.push_back(std::move(tr));
    }
    return true;
}

}  // namespace

// Builds the graph in a mutable object and returns it as const only once everything has been read,
// so a failure never exposes a partial controller.
std::shared_ptr<const AnimatorController> ParseAnimatorController(const json& j,
                                                                  std::string& error) {
    Reader r(error);
    if (!j.is_object()) {
        r.Fail("controller", "expected an object");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    // These point into `j` or at the shared empty array, so all four lists are optional at this
    // stage. Only `states` is later required to have an entry.
    const json *parameters = nullptr, *clips = nullptr, *states = nullptr, *any = nullptr;
    if (!r.Array(j, "parameters", "controller", parameters) ||
        !r.Array(j, "clips", "controller", clips) || !r.Array(j, "states", "controller", states) ||
        !r.Array(j, "anyState", "controller", any)) {
        return nullptr;
    }
    for (std::size_t i = 0; i < parameters->size(); ++i) {
        const json& pj = (*parameters)[i];
        const std::string path = "controller.parameters[" + std::to_string(i) + "]";
        if (!pj.is_object()) {
            r.Fail(path, "expected an object");
            return nullptr;
        }
        AnimatorParameter p;
        std::string type;
        if (!r.String(pj, "name", path, p.name) || !r.String(pj, "type", path, type))
            return nullptr;
        if (!Lookup(kParameterTypes, type, p.type)) {
            r.Fail(path + ".type", "unknown type \"" + type + "\"");
            return nullptr;
        }
        // Both forms end up as a float, the one storage type for all parameters: true becomes 1,
        // false 0, and 2.5 stays 2.5. The value is not checked against the declared type.
        if (auto d = pj.find("default"); d != pj.end()) {
            if (d->is_boolean()) {
                p.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
            } else if (d->is_number()) {
                p.defaultValue = d->get<float>();
            } else {
                r.Fail(path + ".default", "expected a number or true/false");
                return nullptr;
            }
        }
        c->parameters.push_back(std::move(p));
    }
    for (std::size_t i = 0; i < clips->size(); ++i) {
        TransformClip clip;
        if (!ReadClip(r, (*clips)[i], "controller.clips[" + std::to_string(i) + "]", clip)) {
            return nullptr;
        }
        c->clips.push_back(std::move(clip));
    }
    // Names first: transitions may point at states defined later.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < states->size(); ++i) {
        const json& sj = (*states)[i];
        const std::string path = "controller.states[" + std::to_string(i) + "]";
        if (!sj.is_object()) {
            r.Fail(path, "expected an object");
            return nullptr;
        }
        std::string name;
        if (!r.String(sj, "name", path, name))
            return nullptr;
        // Transitions, `Play` and the default find a state by name, so a second state with the
        // same name could not be reached by it.
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            r.Fail(path + ".name", "duplicate state \"" + name + "\"");
            return nullptr;
        }
        names.push_back(name);
    }
    // The default index is 0 unless the asset names another state, and that is a valid index only
    // if at least one state exists.
    if (names.empty()) {
        r.Fail("controller.states", "needs at least one state");
        return nullptr;
    }
    // Second pass over the same array. State i must be stored at index i, matching `names`,
    // because transition targets were resolved to those positions.
    for (std::size_t i = 0; i < states->size(); ++i) {
        const json& sj = (*states)[i];
        const std::string path = "controller.states[" + std::to_string(i) + "]";
        AnimatorState s;
        s.name = names[i];
        std::string clip;
        const json *transitions = nullptr, *behaviours = nullptr;
        if (!r.String(sj, "clip", path, clip, false) || !r.Number(sj, "speed", path, s.speed) ||
            !r.Array(sj, "transitions", path, transitions) ||
            !r.Array(sj, "behaviours", path, behaviours)) {
            return nullptr;
        }
        // With no clip named, the index stays -1, which stands for a state without motion.
        if (!clip.empty()) {
            auto it = std::find_if(c->clips.begin(), c->clips.end(),
                                   [&](const TransformClip& k) { return k.name == clip; });
            if (it == c->clips.end()) {
                r.Fail(path + ".clip", "unknown clip \"" + clip + "\"");
                return nullptr;
            }
            s.clip = static_cast<int>(it - c->clips.begin());
        }
        for (std::size_t b = 0; b < behaviours->size(); ++b) {
            if (!(*behaviours)[b].is_string()) {
                r.Fail(path + ".behaviours[" + std::to_string(b) + "]", "expected a type name");
                return nullptr;
            }
            // Only the JSON type is checked. The name is resolved when a state machine is built
            // from this controller, where an unknown one is recorded and does not fail the load.
            s.behaviours.push_back((*behaviours)[b].get<std::string>());
        }
        if (!ReadTransitions(r, *transitions, path + ".transitions", *c, names, s.transitions)) {
            return nullptr;
        }
        c->states.push_back(std::move(s));
    }
    // Comes after the states but needs only `names` and the parameters, so any state can be a
    // target.
    if (!ReadTransitions(r, *any, "controller.anyState", *c, names, c->anyStateTransitions)) {
        return nullptr;
    }
    std::string def;
    if (!r.String(j, "default", "controller", def, false))
        return nullptr;
    if (!def.empty()) {
        // FindState searches the finished list, so this has to follow the second pass. A missing
        // or empty default leaves index 0, the first state in the asset.
        c->defaultState = c->FindState(def);
        if (c->defaultState < 0) {
            r.Fail("controller.default", "unknown state \"" + def + "\"");
            return nullptr;
        }
    }
    return c;
}

}  // namespace engine
