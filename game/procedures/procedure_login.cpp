#include "game/procedures/procedure_login.h"

#include <spdlog/spdlog.h>

void ProcedureLogin::OnEnter(framework::ProcedureManager& owner) {
    ProcedureBase::OnEnter(owner);
    spdlog::info("ProcedureLogin: login is not built yet; the client waits here");
}
