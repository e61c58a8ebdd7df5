#pragma once

#include "game/procedures/procedure_base.h"

// Logging in: entered once start-up has loaded everything.
class ProcedureLogin final : public ProcedureBase {
public:
    void OnEnter(framework::ProcedureManager& owner) override;
};
