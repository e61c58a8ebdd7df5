/*
 * Holds the process-wide link status, created on the first Instance call, and names its states; a
 * value outside the enum reads as "connected".
 */
#include "game/services/connection_status.h"

ConnectionStatus& ConnectionStatus::Instance() {
    static ConnectionStatus instance;
    return instance;
}

const char* ConnectionStatus::Name(State state) {
    switch (state) {
        case State::Connected:
            return "connected";
        case State::Reconnecting:
            return "reconnecting";
        case State::Relogin:
            return "relogin";
        case State::Failed:
            return "failed";
    }
    return "connected";
}
