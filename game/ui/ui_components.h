#pragma once

#include "engine/asset/component_registry.h"

// The game's component types for templates: the root object's GameEntry, the loading
// screen, the message box, the naming dialog, the drag panel, the joystick and the camera
// follower.
void RegisterGameUIComponents(engine::ComponentRegistry& registry);
