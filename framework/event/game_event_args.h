#pragma once

namespace framework {

// An event raised through the event pool: identified by an integer id shared by the
// framework's own events, the game's events and the network message ids.
class GameEventArgs {
public:
    virtual ~GameEventArgs() = default;
    virtual int Id() const = 0;
    virtual void Clear() {}
};

}  // namespace framework
