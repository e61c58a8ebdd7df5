/*
 * Runs one procedure at a time out of a list keyed by type. Start enters the first one directly;
 * after that RequestChange only records a type in pending_, and ApplyChange, at the end of Update,
 * does the leaving and entering. Shutdown is final: the flag it sets makes Add, Start and
 * RequestChange refuse from then on.
 */
#include "framework/procedure/procedure_manager.h"

#include "engine/core/log.h"
#include "framework/base/type_name.h"

namespace framework {

ProcedureManager::~ProcedureManager() {
    Shutdown();
}

bool ProcedureManager::Add(std::type_index type, std::unique_ptr<Procedure> procedure) {
    if (!procedure || shutDown_) {
        spdlog::error("procedure cannot be added: none given or the state machine is shut down");
        return false;
    }
    if (Find(type) != nullptr) {
        // typeid on a reference to a polymorphic object gives its dynamic type, so the log names
        // the object's real class, which may be derived from the registered type.
        const Procedure& duplicate = *procedure;
        spdlog::error("procedure {} is already registered", ShortTypeName(typeid(duplicate)));
        return false;
    }
    // Stored before OnInit runs, so OnInit can already look its own procedure up. It may also add
    // others: each Entry is a separate heap object and stays put when the vector grows.
    procedures_.push_back(std::make_unique<Entry>(Entry{type, std::move(procedure)}));
    procedures_.back()->procedure->OnInit(*this);
    return true;
}

Procedure* ProcedureManager::Find(std::type_index type) const {
    for (const auto& entry : procedures_) {
        if (entry->type == type) {
            return entry->procedure.get();
        }
    }
    return nullptr;
}

ProcedureManager::Entry* ProcedureManager::FindEntry(std::type_index type) {
    for (const auto& entry : procedures_) {
        if (entry->type == type) {
            return entry.get();
        }
    }
    return nullptr;
}

std::string ProcedureManager::CurrentProcedureName() const {
    Procedure* current = CurrentProcedure();
    return current != nullptr ? ShortTypeName(typeid(*current)) : std::string();
}

bool ProcedureManager::Start(std::type_index type) {
    Entry* entry = FindEntry(type);
    if (entry == nullptr || current_ != nullptr || shutDown_) {
        spdlog::error("procedure {} cannot start: {}", ShortTypeName(type),
                      entry == nullptr ? "not registered"
                                       : (shutDown_ ? "the state machine is shut down"
                                                    : "a procedure already runs"));
        return false;
    }
    // Set before OnEnter, so OnEnter can already request a change; that change waits until after
    // the procedure's first OnUpdate.
    current_ = entry;
    currentTime_ = 0.0f;
    current_->procedure->OnEnter(*this);
    return true;
}

bool ProcedureManager::RequestChange(std::type_index type) {
    if (FindEntry(type) == nullptr || current_ == nullptr || shutDown_) {
        spdlog::error("change to procedure {} refused: {}", ShortTypeName(type),
                      FindEntry(type) == nullptr ? "not registered" : "no procedure runs");
        return false;
    }
    // Naming the current type is accepted too: the procedure then leaves and is entered again with
    // its time at zero.
    pending_ = type;
    return true;
}

void ProcedureManager::Update(float elapsedSeconds, float realElapsedSeconds) {
    if (current_ == nullptr) {
        return;
    }
    // Advanced before OnUpdate, so with 0.02 s frames the first update after entering sees 0.02,
    // not 0.
    currentTime_ += elapsedSeconds;
    current_->procedure->OnUpdate(*this, elapsedSeconds, realElapsedSeconds);
    ApplyChange();
}

void ProcedureManager::ApplyChange() {
    if (!pending_ || current_ == nullptr) {
        return;
    }
    // Not null: RequestChange accepts registered types only, and entries are removed only by
    // Shutdown, which clears pending_ as well.
    Entry* next = FindEntry(*pending_);
    // Cleared before the callbacks, so a change requested in OnLeave or OnEnter is kept for the
    // next Update instead of being wiped.
    pending_.reset();
    current_->procedure->OnLeave(*this, false);
    current_ = next;
    currentTime_ = 0.0f;
    current_->procedure->OnEnter(*this);
}

void ProcedureManager::Shutdown() {
    if (shutDown_) {
        return;
    }
    // Set first, so a nested Shutdown from OnLeave or OnDestroy returns at once.
    shutDown_ = true;
    pending_.reset();
    if (current_ != nullptr) {
        current_->procedure->OnLeave(*this, true);
        current_ = nullptr;
    }
    // Every OnDestroy runs, in registration order, before any procedure is freed, so each can
    // still look up the others.
    for (const auto& entry : procedures_) {
        entry->procedure->OnDestroy(*this);
    }
    procedures_.clear();
}

}  // namespace framework
