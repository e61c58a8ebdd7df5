/*
 * Builds the single player-data object on the first Instance call.
 */
#include "game/services/player_data.h"

PlayerData& PlayerData::Instance() {
    static PlayerData instance;
    return instance;
}
