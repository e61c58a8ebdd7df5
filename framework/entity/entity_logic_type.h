#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "framework/base/type_name.h"
#include "framework/entity/entity_logic.h"

namespace framework {

// The class of logic an entity is shown with, named and made without knowing it statically.
struct EntityLogicType {
    std::type_index type;
    std::string name;
    std::function<std::unique_ptr<EntityLogic>()> create;

    template <class T>
    static EntityLogicType Of() {
        static_assert(std::is_base_of_v<EntityLogic, T>);
        return EntityLogicType{typeid(T), TypeName<T>(), [] { return std::make_unique<T>(); }};
    }
};

}  // namespace framework
