#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/asset/component_type.h"
#include "engine/scene/component.h"

namespace engine {

// Defined in component_type_builder.h, which brings the JSON library: only the files that
// register types include it.
template <class T>
class ComponentTypeBuilder;

// Type name -> how to make and fill that component. One per engine instance: the engine
// registers its built-in types, the physics, animation and particle systems theirs, the game
// its own.
class ComponentRegistry {
public:
    template <class T>
    ComponentTypeBuilder<T> Register(std::string name) {
        static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
        ComponentType& type = Add(std::move(name), [] { return std::make_unique<T>(); });
        return ComponentTypeBuilder<T>(type);
    }
    // Registering a name again replaces the earlier type (logged).
    ComponentType& Add(std::string name, ComponentType::Factory factory);
    const ComponentType* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> types_;
};

}  // namespace engine
