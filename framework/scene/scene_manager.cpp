/*
 * Turns asynchronous asset loads into scenes and tracks them in two lists. LoadScene puts an entry
 * in loading_ and starts the asset load; the callbacks take that entry out, and on success the
 * helper builds the objects and the scene goes into loaded_. UnloadScene works on whichever list
 * holds the name. An outcome is reported through the event pool, except for cancelled loads and
 * Shutdown, which stay silent.
 */
#include "framework/scene/scene_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "framework/scene/scene_events.h"

namespace framework {

SceneManager::SceneManager(ResourceManager& resources, EventPool& events, ISceneHelper& helper)
    : resources_(resources), events_(events), helper_(helper) {}

// Calling Shutdown earlier does no harm: both lists are then empty and nothing is released twice.
SceneManager::~SceneManager() {
    Shutdown();
}

// True means only that the load was started; whether it worked is told later by the success or
// failure event, which hands userData back.
bool SceneManager::LoadScene(const std::string& sceneAssetName, int priority, std::any userData) {
    if (SceneIsLoaded(sceneAssetName) || SceneIsLoading(sceneAssetName)) {
        spdlog::error("scene '{}' is already loaded or loading", sceneAssetName);
        return false;
    }
    const std::uint64_t serial = nextSerial_++;
    // Recorded before LoadAsset is called, so the callbacks find the entry however early they run.
    loading_.push_back(PendingLoad{sceneAssetName, serial});
    // The serial tells a cancelled load from a later load of the same scene.
    auto stillWanted = [this, serial] {
        // Example: a scene loads with serial 1, is cancelled, then loads again with serial 2. The
        // callback for 1 finds no entry and stops; a search by name would have taken entry 2 by
        // mistake.
        const auto it = std::find_if(loading_.begin(), loading_.end(),
                                     [serial](const PendingLoad& p) { return p.serial == serial; });
        if (it == loading_.end()) {
            return false;
        }
        // Taking the entry out makes the check work once per load, and the name stops counting as
        // loading.
        loading_.erase(it);
        return true;
    };
    LoadAssetCallbacks callbacks;
    callbacks.success = [this, stillWanted](const std::string& name,
                                            std::shared_ptr<const Asset> asset, float duration,
                                            const std::any& data) {
        if (!stillWanted()) {
            return;
        }
        std::vector<engine::GameObject*> roots = helper_.InstantiateScene(*asset);
        if (roots.empty()) {
            const std::string error = "scene template '" + name + "' could not be built";
            spdlog::error("{}", error);
            events_.Fire(this, std::make_shared<LoadSceneFailureEventArgs>(name, error, data));
            return;
        }
        LoadedScene scene{name, {}};
        for (engine::GameObject* root : roots) {
            scene.roots.emplace_back(root);
        }
        // Stored before the event is fired, so a listener that asks for the scene or its roots
        // finds it.
        loaded_.push_back(std::move(scene));
        events_.Fire(this, std::make_shared<LoadSceneSuccessEventArgs>(name, duration, data));
    };
    callbacks.failure = [this, stillWanted](const std::string& name, LoadResourceStatus,
                                            const std::string& error, const std::any& data) {
        if (!stillWanted()) {
            return;
        }
        spdlog::error("scene '{}' could not be loaded: {}", name, error);
        events_.Fire(this, std::make_shared<LoadSceneFailureEventArgs>(name, error, data));
    };
    resources_.LoadAsset(sceneAssetName, AssetType::Template, priority, std::move(callbacks),
                         std::move(userData));
    return true;
}

bool SceneManager::UnloadScene(const std::string& sceneAssetName, std::any userData) {
    const auto pending = std::find_if(loading_.begin(), loading_.end(), [&](const PendingLoad& p) {
        return p.name == sceneAssetName;
    });
    // A cancel only drops the entry: the asset load itself goes on and its callback returns early.
    // No event is raised and userData is dropped.
    if (pending != loading_.end()) {
        loading_.erase(pending);
        return true;
    }
    const auto it = std::find_if(loaded_.begin(), loaded_.end(),
                                 [&](const LoadedScene& s) { return s.name == sceneAssetName; });
    if (it == loaded_.end()) {
        spdlog::error("scene '{}' cannot be unloaded: it is not loaded", sceneAssetName);
        return false;
    }
    // Moved out of the list first, so the scene no longer counts as loaded while its objects are
    // released and the event is fired.
    LoadedScene scene = std::move(*it);
    loaded_.erase(it);
    Release(scene);
    events_.Fire(
        this, std::make_shared<UnloadSceneSuccessEventArgs>(sceneAssetName, std::move(userData)));
    return true;
}

bool SceneManager::SceneIsLoaded(const std::string& sceneAssetName) const {
    return std::any_of(loaded_.begin(), loaded_.end(),
                       [&](const LoadedScene& s) { return s.name == sceneAssetName; });
}

bool SceneManager::SceneIsLoading(const std::string& sceneAssetName) const {
    return std::any_of(loading_.begin(), loading_.end(),
                       [&](const PendingLoad& p) { return p.name == sceneAssetName; });
}

std::vector<std::string> SceneManager::GetLoadedSceneAssetNames() const {
    std::vector<std::string> names;
    for (const LoadedScene& scene : loaded_) {
        names.push_back(scene.name);
    }
    return names;
}

// Roots that no longer exist are skipped, so the result can be shorter than what was built; it is
// empty for a scene that is not loaded.
std::vector<engine::GameObject*> SceneManager::GetSceneRoots(
    const std::string& sceneAssetName) const {
    std::vector<engine::GameObject*> roots;
    for (const LoadedScene& scene : loaded_) {
        if (scene.name == sceneAssetName) {
            for (const auto& root : scene.roots) {
                if (engine::GameObject* object = root.Get()) {
                    roots.push_back(object);
                }
            }
        }
    }
    return roots;
}

void SceneManager::Release(LoadedScene& scene) {
    for (const auto& root : scene.roots) {
        if (engine::GameObject* object = root.Get()) {
            helper_.ReleaseScene(*object);
        }
    }
}

// Clearing loading_ is what turns callbacks of loads still under way into no-ops.
void SceneManager::Shutdown() {
    for (LoadedScene& scene : loaded_) {
        Release(scene);
    }
    loaded_.clear();
    loading_.clear();
}

}  // namespace framework
