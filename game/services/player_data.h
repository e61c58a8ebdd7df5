#pragma once

#include <cstdint>

#include "game/services/login_data.h"
#include "game/world/properties/propertys.h"

// The local player's session data. Made on first use and never replaced, so a restart's new
// login overwrites the same object.
class PlayerData {
public:
    static PlayerData& Instance();

    PlayerData(const PlayerData&) = delete;
    PlayerData& operator=(const PlayerData&) = delete;

    std::uint64_t EntityId = 0;
    std::uint64_t EntityDBID = 0;
    ::Propertys Propertys;
    LoginData Login;

private:
    PlayerData() = default;
};
