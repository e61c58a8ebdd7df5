#pragma once

#include "engine/asset/component_registry.h"

// The movement component types for templates: MoveComponent and the pawn asset's SyncBuffer.
void RegisterMovementComponents(engine::ComponentRegistry& registry);
