#pragma once

#include "engine/asset/component_registry.h"

// Registers the world's scene components (MapData) for scene and entity templates.
void RegisterGameWorldComponents(engine::ComponentRegistry& registry);
