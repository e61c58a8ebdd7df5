#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/component.h"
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

}  // namespace engine
