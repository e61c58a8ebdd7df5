#pragma once

#include "game/world/entities/placed_entity.h"
#include "game/world/properties/prop_property.h"

// A pick-up prop on the grid.
class PropEntity final : public PlacedEntity<PropEntity, PropProperty> {};
