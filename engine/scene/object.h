#pragma once

#include <memory>

namespace engine {

class Object;

namespace detail {
// Shared with every Ref to the object; cleared when the object is destroyed.
struct ObjectLife {
    Object* object;
};
}  // namespace detail

// Base of game objects and components: an identity that weak references can watch. Copying
// an Object (as clones do) gives the copy an identity of its own.
class Object {
public:
    Object() : life_(std::make_shared<detail::ObjectLife>(detail::ObjectLife{this})) {}
    Object(const Object&) : Object() {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { life_->object = nullptr; }

private:
    template <class T>
    friend class Ref;
    std::shared_ptr<detail::ObjectLife> life_;
};

}  // namespace engine

// Ref is used wherever Object is; ref.h needs Object complete, so it comes last.
#include "engine/scene/ref.h"
