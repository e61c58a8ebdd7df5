#pragma once

namespace engine {

class ComponentRegistry;

// The engine's own data components: MeshRenderer, Camera, Light, AudioSource, AudioListener.
// Physics, animation and particles register theirs beside these.
void RegisterBuiltinComponents(ComponentRegistry& registry);

}  // namespace engine
