#pragma once

#include <memory>

#include "engine/scene/component.h"

namespace engine {

// Clone() from the copy constructor: `class Spin : public Cloneable<Spin> { ... };`.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine
