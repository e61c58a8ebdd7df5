#pragma once

#include <vector>

#include "engine/scene/game_object.h"
#include "framework/resource/asset.h"

namespace framework {

// Builds a scene template into objects and takes them down again.
class ISceneHelper {
public:
    virtual ~ISceneHelper() = default;
    // The scene's root objects, active; empty (with an error line) when it cannot be built.
    virtual std::vector<engine::GameObject*> InstantiateScene(const Asset& sceneAsset) = 0;
    virtual void ReleaseScene(engine::GameObject& root) = 0;
};

}  // namespace framework
