#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/scene/object.h"
#include "framework/event/event_pool.h"
#include "framework/resource/resource_manager.h"
#include "framework/scene/scene_helper.h"

namespace framework {

// Loads scene templates by asset path into the running world, next to each other. A load
// completes on a later frame with the load success or failure event; unloading takes the
// scene's objects down at once and raises the unload event.
class SceneManager {
public:
    SceneManager(ResourceManager& resources, EventPool& events, ISceneHelper& helper);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Refused (with an error line) while that scene is loaded or loading.
    bool LoadScene(const std::string& sceneAssetName,
                   int priority = ResourceManager::kDefaultPriority, std::any userData = {});
    // Unloads a loaded scene or cancels a loading one; false for any other name.
    bool UnloadScene(const std::string& sceneAssetName, std::any userData = {});

    bool SceneIsLoaded(const std::string& sceneAssetName) const;
    bool SceneIsLoading(const std::string& sceneAssetName) const;
    // In the order they finished loading.
    std::vector<std::string> GetLoadedSceneAssetNames() const;
    std::vector<engine::GameObject*> GetSceneRoots(const std::string& sceneAssetName) const;

    // Unloads every scene without events and forgets pending loads.
    void Shutdown();

private:
    struct LoadedScene {
        std::string name;
        std::vector<engine::Ref<engine::GameObject>> roots;
    };
    struct PendingLoad {
        std::string name;
        std::uint64_t serial;
    };

    void Release(LoadedScene& scene);

    ResourceManager& resources_;
    EventPool& events_;
    ISceneHelper& helper_;
    std::vector<LoadedScene> loaded_;
    std::vector<PendingLoad> loading_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace framework
