#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ptm/game.pb.h"

// One received MoveUpdate with the client's time of arrival, as a text line:
// "arrival entityID pos.x pos.y pos.z rota.x rota.y rota.z vel.x vel.y vel.z stoped timestamp".
// The client writes these (--record-moves) and the playback benchmark replays them.
struct MoveRecord {
    // Seconds since the recording began.
    double arrival = 0.0;
    ptm::MoveUpdate update;

    std::string Format() const;
    // Nothing for a line that is not a record.
    static std::optional<MoveRecord> Parse(std::string_view line);
};
