/*
 * Carries the outcomes of scene work to listeners: a scene loaded, a load failed, a scene was
 * unloaded. Each payload owns its strings, so it can outlive the call that raised it, and Id()
 * returns the same constant that the type offers as EventId.
 */
#pragma once

#include <any>
#include <string>

#include "framework/event/framework_event_ids.h"
#include "framework/event/game_event_args.h"

namespace framework {

struct LoadSceneSuccessEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::LoadSceneSuccess;
    LoadSceneSuccessEventArgs(std::string asset, float seconds, std::any data)
        : sceneAssetName(std::move(asset)), duration(seconds), userData(std::move(data)) {}
    int Id() const override { return EventId; }
    std::string sceneAssetName;
    // The asset load's time as its callback reported it, so building the scene's objects is not
    // included.
    float duration;
    std::any userData;
};

struct LoadSceneFailureEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::LoadSceneFailure;
    LoadSceneFailureEventArgs(std::string asset, std::string message, std::any data)
        : sceneAssetName(std::move(asset)),
          errorMessage(std::move(message)),
          userData(std::move(data)) {}
    int Id() const override { return EventId; }
    std::string sceneAssetName;
    // Either the resource load's own error or the text for a template that yielded no objects.
    std::string errorMessage;
    std::any userData;
};

struct UnloadSceneSuccessEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::UnloadSceneSuccess;
    UnloadSceneSuccessEventArgs(std::string asset, std::any data)
        : sceneAssetName(std::move(asset)), userData(std::move(data)) {}
    int Id() const override { return EventId; }
    std::string sceneAssetName;
    std::any userData;
};

}  // namespace framework
