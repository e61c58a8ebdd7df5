#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/asset/component_type.h"
#include "engine/asset/field_reader.h"
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"

namespace engine {

// Fills a ComponentType for T: `registry.Register<T>("T").Field("speed", &T::speed)`.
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

}  // namespace engine
