#pragma once

#include "game/procedures/procedure_base.h"

// The last procedure of the chain: the player in the world. It stays active for the rest of
// the run.
class ProcedureGame final : public ProcedureBase {
public:
    void OnEnter(framework::ProcedureManager& owner) override;
};
