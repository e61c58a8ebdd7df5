#pragma once

#include <memory>
#include <string>

#include "game/network/event_helper.h"
#include "game/procedures/procedure_base.h"

// Makes sure the player has a name before the world: a player without one gets the naming
// dialog, a named player goes straight on to the game.
class ProcedureLobby final : public ProcedureBase {
public:
    static constexpr const char* SetNameForm = "UISetNamePanel";
    static constexpr const char* SetNameGroup = "Dialog";

    void OnEnter(framework::ProcedureManager& owner) override;
    void OnUpdate(framework::ProcedureManager& owner, float elapsedSeconds,
                  float realElapsedSeconds) override;
    void OnLeave(framework::ProcedureManager& owner, bool isShutdown) override;

    // The server's placeholder "nil" and the empty string; the comparison is exact.
    static bool HasNoName(const std::string& name);

private:
    void OnSetPlayerNameResp(const framework::GameEventArgs& e);

    std::unique_ptr<EventHelper> eventHelper;
    bool bEnterWorld = false;
};
