#pragma once

#include <unordered_map>

#include "engine/scene/object.h"

namespace engine {

// Originals -> copies of one Instantiate. Anything outside the cloned tree maps to itself.
class CloneMap {
public:
    void Add(const Object* original, Object* copy) { map_[original] = copy; }

    template <class T>
    T* Map(T* original) const {
        if (!original)
            return nullptr;
        auto it = map_.find(static_cast<const Object*>(original));
        return it == map_.end() ? original : static_cast<T*>(it->second);
    }
    template <class T>
    Ref<T> Map(const Ref<T>& original) const {
        return Ref<T>(Map(original.Get()));
    }

private:
    std::unordered_map<const Object*, Object*> map_;
};

}  // namespace engine
