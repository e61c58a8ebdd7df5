#pragma once

#include "game/world/entities/placed_entity.h"
#include "game/world/properties/boom_property.h"

// A bomb on the grid.
class BombEntity final : public PlacedEntity<BombEntity, BoomProperty> {};
