#pragma once

#include <string>
#include <typeindex>

namespace framework {

class ProcedureManager;

// One state of the application's procedure chain. Registered once (OnInit), then entered,
// updated every frame and left any number of times; destroyed with its state machine.
class Procedure {
public:
    virtual ~Procedure() = default;

    virtual void OnInit(ProcedureManager& /*owner*/) {}
    virtual void OnEnter(ProcedureManager& /*owner*/) {}
    virtual void OnUpdate(ProcedureManager& /*owner*/, float /*elapsedSeconds*/,
                          float /*realElapsedSeconds*/) {}
    // isShutdown: the state machine is being torn down rather than changing state.
    virtual void OnLeave(ProcedureManager& /*owner*/, bool /*isShutdown*/) {}
    virtual void OnDestroy(ProcedureManager& /*owner*/) {}
};

}  // namespace framework
