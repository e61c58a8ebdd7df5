#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/asset/field_reader.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/object.h"
#include "engine/scene/transform.h"

namespace engine {

// How templates make one component type: a factory, and setters for its fields.
class ComponentType {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    // Throws FieldError for a value that does not fit.
    using Setter = std::function<void(Component&, const nlohmann::json&)>;
    // Points a reference field at the object found by path in the instantiated tree; false
    // when that object lacks what the field needs.
    using Resolver = std::function<bool(Component&, Transform& target)>;

    ComponentType(std::string name, Factory factory)
        : name_(std::move(name)), factory_(std::move(factory)) {}

    const std::string& Name() const { return name_; }
    std::unique_ptr<Component> Create() const { return factory_(); }
    const Setter* FindField(std::string_view field) const;
    const Resolver* FindReference(std::string_view field) const;
    std::vector<std::string> FieldNames() const;

    void AddField(std::string field, Setter setter) {
        fields_[std::move(field)] = std::move(setter);
    }
    void AddReference(std::string field, Resolver resolver) {
        references_[std::move(field)] = std::move(resolver);
    }

private:
    std::string name_;
    Factory factory_;
    std::map<std::string, Setter, std::less<>> fields_;
    std::map<std::string, Resolver, std::less<>> references_;
};

template <class T>
class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentType& type) : type_(type) {}

    // A data member read with FieldReader<M>.
    template <class M>
    ComponentTypeBuilder& Field(std::string name, M T::*member) {
        type_.AddField(std::move(name), [member](Component& c, const nlohmann::json& j) {
            static_cast<T&>(c).*member = FieldReader<M>::Read(j);
        });
        return *this;
    }
    // Anything else: the setter reads the value itself (and throws FieldError on a misfit).
    ComponentTypeBuilder& Field(std::string name,
                                std::function<void(T&, const nlohmann::json&)> setter) {
        type_.AddField(std::move(name),
                       [setter = std::move(setter)](Component& c, const nlohmann::json& j) {
                           setter(static_cast<T&>(c), j);
                       });
        return *this;
    }
    // An enumeration written as one of the given names.
    template <class E>
    ComponentTypeBuilder& EnumField(std::string name, E T::*member,
                                    std::vector<std::pair<std::string, E>> values) {
        type_.AddField(std::move(name),
                       [member, values = std::move(values)](Component& c, const nlohmann::json& j) {
                           if (j.is_string()) {
                               for (const auto& [n, v] : values) {
                                   if (n == j.get<std::string>()) {
                                       static_cast<T&>(c).*member = v;
                                       return;
                                   }
                               }
                           }
                           std::string names;
                           for (const auto& [n, v] : values)
                               names += (names.empty() ? "" : ", ") + n;
                           throw FieldError("expected one of " + names);
                       });
        return *this;
    }
    // A reference to another object of the same template, written as a path of names from
    // the template's root ("" for the root). The member is a Ref to GameObject, Transform or
    // a component type that the target must carry.
    template <class R>
    ComponentTypeBuilder& Reference(std::string name, Ref<R> T::*member) {
        type_.AddReference(std::move(name), [member](Component& c, Transform& target) {
            R* found = nullptr;
            if constexpr (std::is_same_v<R, GameObject>) {
                found = &target.GetGameObject();
            } else if constexpr (std::is_same_v<R, Transform>) {
                found = &target;
            } else {
                found = target.GetGameObject().template GetComponent<R>();
            }
            static_cast<T&>(c).*member = Ref<R>(found);
            return found != nullptr;
        });
        return *this;
    }

private:
    ComponentType& type_;
};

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
