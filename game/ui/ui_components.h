#pragma once

#include "engine/asset/component_registry.h"

// The game's component types for templates: the root object's GameEntry, the loading
// screen, the message box, the naming dialog and the drag panel.
void RegisterGameUIComponents(engine::ComponentRegistry& registry);
