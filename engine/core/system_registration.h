#pragma once

#include <cstdint>

namespace engine {

class Application;

using SystemId = std::uint64_t;

// Removes its system when destroyed; what a system object holds to unregister itself.
class SystemRegistration {
public:
    SystemRegistration() = default;
    SystemRegistration(Application& app, SystemId id) : app_(&app), id_(id) {}
    SystemRegistration(SystemRegistration&& o) noexcept : app_(o.app_), id_(o.id_) {
        o.app_ = nullptr;
    }
    SystemRegistration& operator=(SystemRegistration&& o) noexcept {
        if (this != &o) {
            Reset();
            app_ = o.app_;
            id_ = o.id_;
            o.app_ = nullptr;
        }
        return *this;
    }
    ~SystemRegistration() { Reset(); }
    void Reset();

private:
    Application* app_ = nullptr;
    SystemId id_ = 0;
};

}  // namespace engine
