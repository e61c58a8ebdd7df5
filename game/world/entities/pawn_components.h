#pragma once

#include "engine/asset/component_registry.h"

// The pawn's components a template may name, and the animator states' "ActionDone".
void RegisterPawnComponents(engine::ComponentRegistry& registry);
