#pragma once

#include "framework/procedure/procedure.h"

// Base of the game's procedures.
class ProcedureBase : public framework::Procedure {
public:
    // Stops loading and playing sounds, hides loading and shown entities, then unloads every
    // loaded scene in the order the scene loader lists them.
    void UnloadSceneClear();
};
