#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/procedure/procedure.h"

namespace framework {

// The procedure state machine. A change requested by type, from anywhere during a frame, is
// applied right after the current procedure's update of that frame: the old one leaves, the
// new one enters, and its first update comes with the next frame. The last request of a
// frame wins.
class ProcedureManager {
public:
    ProcedureManager() = default;
    ~ProcedureManager();
    ProcedureManager(const ProcedureManager&) = delete;
    ProcedureManager& operator=(const ProcedureManager&) = delete;

    // Registers and initialises; false (with an error line) for a type already present.
    template <class T>
    bool AddProcedure(std::unique_ptr<T> procedure) {
        return Add(typeid(T), std::move(procedure));
    }
    template <class T>
    bool HasProcedure() const {
        return Find(typeid(T)) != nullptr;
    }
    template <class T>
    T* GetProcedure() const {
        return static_cast<T*>(Find(typeid(T)));
    }

    // Enters the entry procedure at once; false when it is not registered or already running.
    template <class T>
    bool StartProcedure() {
        return Start(typeid(T));
    }
    template <class T>
    bool ChangeState() {
        return RequestChange(typeid(T));
    }

    Procedure* CurrentProcedure() const { return current_ ? current_->procedure.get() : nullptr; }
    // Unqualified class name of the current procedure; empty before the start.
    std::string CurrentProcedureName() const;
    // Scaled seconds since the current procedure was entered.
    float CurrentProcedureTime() const { return currentTime_; }

    void Update(float elapsedSeconds, float realElapsedSeconds);
    // Leaves the current procedure (isShutdown) and destroys every procedure; idempotent.
    void Shutdown();

private:
    struct Entry {
        std::type_index type;
        std::unique_ptr<Procedure> procedure;
    };

    bool Add(std::type_index type, std::unique_ptr<Procedure> procedure);
    Procedure* Find(std::type_index type) const;
    Entry* FindEntry(std::type_index type);
    bool Start(std::type_index type);
    bool RequestChange(std::type_index type);
    void ApplyChange();

    std::vector<std::unique_ptr<Entry>> procedures_;
    Entry* current_ = nullptr;
    std::optional<std::type_index> pending_;
    float currentTime_ = 0.0f;
    bool shutDown_ = false;
};

}  // namespace framework
