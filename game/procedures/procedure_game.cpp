#include "game/procedures/procedure_game.h"

#include <spdlog/spdlog.h>

void ProcedureGame::OnEnter(framework::ProcedureManager& owner) {
    ProcedureBase::OnEnter(owner);
    spdlog::info("ProcedureGame: the world is not built yet; the client waits here");
}
