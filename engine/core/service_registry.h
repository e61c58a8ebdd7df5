#pragma once

#include <typeindex>
#include <unordered_map>

namespace engine {

// Backends and systems chosen once at start-up (audio, renderer, window, input, physics...),
// found by type. Per Application: nothing here is process-wide. Does not own what it holds.
class ServiceRegistry {
public:
    template <class T>
    void Provide(T* service) {
        if (service) {
            services_[std::type_index(typeid(T))] = service;
        } else {
            services_.erase(std::type_index(typeid(T)));
        }
    }
    template <class T>
    T* Get() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T>
    void Remove(T* service) {
        auto it = services_.find(std::type_index(typeid(T)));
        if (it != services_.end() && it->second == service)
            services_.erase(it);
    }
    void Clear() { services_.clear(); }

private:
    std::unordered_map<std::type_index, void*> services_;
};

}  // namespace engine
