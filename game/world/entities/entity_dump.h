#pragma once

#include <nlohmann/json_fwd.hpp>

#include "framework/entity/entity.h"

// What the state dump shows of the world that only the game knows.
namespace EntityDump {

// Sets "server_id" (0 for a client-only entity) and "properties" (the entity's record); a
// destroyed block is not "visible".
void Details(const framework::Entity& entity, nlohmann::json& item);
// "blocks" (cells of the block grid) and "destroyed_marks"; null before the first game.
nlohmann::json GridSection();
// Each live projectile: position, kind ("hat", "darts") and its thrower's server id (0 for
// none).
nlohmann::json ProjectilesSection();

}  // namespace EntityDump
