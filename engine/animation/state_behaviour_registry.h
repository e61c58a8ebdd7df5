#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/animation/state_machine_behaviour.h"

namespace engine {

// Type name -> factory for state behaviours named in controller assets; the game registers
// its own (for example "ActionDone") at start-up.
class StateBehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;

    static StateBehaviourRegistry& Instance();

    void Register(const std::string& typeName, Factory factory);
    bool Has(const std::string& typeName) const { return factories_.count(typeName) != 0; }
    // Null for an unknown type name.
    std::unique_ptr<StateMachineBehaviour> Create(const std::string& typeName) const;

private:
    std::map<std::string, Factory> factories_;
};

}  // namespace engine
