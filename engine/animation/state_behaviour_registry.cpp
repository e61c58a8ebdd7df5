/*
 * Process-wide table of state behaviour factories, where registering a name again replaces its
 * factory and each successful lookup builds a fresh object.
 */
#include "engine/animation/state_behaviour_registry.h"

#include <utility>

namespace engine {

StateBehaviourRegistry& StateBehaviourRegistry::Instance() {
    static StateBehaviourRegistry registry;
    return registry;
}

void StateBehaviourRegistry::Register(const std::string& typeName, Factory factory) {
    factories_[typeName] = std::move(factory);
}

// The factory runs on every call, so callers never share an instance.
std::unique_ptr<StateMachineBehaviour> StateBehaviourRegistry::Create(
    const std::string& typeName) const {
    auto it = factories_.find(typeName);
    return it == factories_.end() ? nullptr : it->second();
}

}  // namespace engine
