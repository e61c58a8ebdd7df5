/*
 * Lookup and registration for component types and their fields. Lookups return pointers into the
 * maps, null when the name is unknown, and adding other names leaves those pointers valid.
 */
#include "engine/asset/component_registry.h"

#include "engine/core/log.h"

namespace engine {

const ComponentType::Setter* ComponentType::FindField(std::string_view field) const {
    auto it = fields_.find(field);
    return it == fields_.end() ? nullptr : &it->second;
}

const ComponentType::Resolver* ComponentType::FindReference(std::string_view field) const {
    auto it = references_.find(field);
    return it == references_.end() ? nullptr : &it->second;
}

// Data fields come first, then references, each group in name order.
std::vector<std::string> ComponentType::FieldNames() const {
    std::vector<std::string> out;
    for (const auto& [name, setter] : fields_)
        out.push_back(name);
    for (const auto& [name, resolver] : references_)
        out.push_back(name);
    return out;
}

// Replacing a name destroys the earlier ComponentType along with its setters and resolvers. Parsed
// templates keep raw pointers to these, so finish registering before loading templates.
ComponentType& ComponentRegistry::Add(std::string name, ComponentType::Factory factory) {
    auto it = types_.find(name);
    if (it != types_.end())
        spdlog::warn("Component type '{}' registered again; replaced", name);
    auto type = std::make_unique<ComponentType>(name, std::move(factory));
    ComponentType& ref = *type;
    types_[std::move(name)] = std::move(type);
    return ref;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, type] : types_)
        out.push_back(name);
    return out;
}

}  // namespace engine
