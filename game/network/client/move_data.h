#pragma once

#include "engine/math/math.h"

// A remote pawn's last reported movement, as the server relayed it.
struct MoveData {
    engine::Vector3 Pos{0.0f};
    // Euler degrees.
    engine::Vector3 Rota{0.0f};
    engine::Vector3 Velocity{0.0f};
    bool IsStop = false;
    // Seconds the sender took since its previous report.
    float Timestamp = 0.0f;
};
