#pragma once

namespace engine {

class ComponentRegistry;

// Template type "Animator": "controller" (the controller object, format in
// animator_controller.h) and "speed".
void RegisterAnimationComponents(ComponentRegistry& registry);

}  // namespace engine
