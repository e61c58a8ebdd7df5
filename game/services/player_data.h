#pragma once

#include <cstdint>

#include "engine/scene/ref.h"
#include "game/services/login_data.h"
#include "game/world/properties/propertys.h"

class PlayerEntity;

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
    // The local player's pawn once the game has shown it.
    engine::Ref<PlayerEntity> Entity;

private:
    PlayerData() = default;
};
