#pragma once

#include <cstddef>
#include <memory>

#include "engine/scene/object.h"

namespace engine {

// A weak reference to a game object or component: null once its target is destroyed (at the
// end of the frame of a Destroy), so that holders can tell that a pawn is gone.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : life_(target ? static_cast<const Object*>(target)->life_ : nullptr) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return life_ && life_->object ? static_cast<T*>(life_->object) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { life_.reset(); }

private:
    std::shared_ptr<detail::ObjectLife> life_;
};

}  // namespace engine
