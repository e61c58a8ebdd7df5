/*
 * Carries the outcome of opening or closing a form from UIManager to event subscribers. Each type
 * exposes its id both as a constant, for code that has only the type, and through Id(), for code
 * that holds a GameEventArgs. The userData of the open or close call travels with the event. Opens
 * cancelled while loading and forms closed by a shutdown produce none of these events.
 */
#pragma once

#include <any>
#include <string>

#include "framework/event/framework_event_ids.h"
#include "framework/event/game_event_args.h"

namespace framework {

class UIForm;

struct OpenUIFormSuccessEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::OpenUIFormSuccess;
    OpenUIFormSuccessEventArgs(UIForm* f, std::any data) : form(f), userData(std::move(data)) {}
    int Id() const override { return EventId; }
    UIForm* form;  // valid while the form stays open
    std::any userData;
};

// No form exists on this path, so the request is described by its strings and the serial id
// OpenUIForm returned.
struct OpenUIFormFailureEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::OpenUIFormFailure;
    OpenUIFormFailureEventArgs(int serial, std::string asset, std::string group,
                               std::string message, std::any data)
        : serialId(serial),
          uiFormAssetName(std::move(asset)),
          uiGroupName(std::move(group)),
          errorMessage(std::move(message)),
          userData(std::move(data)) {}
    int Id() const override { return EventId; }
    int serialId;
    std::string uiFormAssetName;
    std::string uiGroupName;
    std::string errorMessage;
    std::any userData;
};

// Holds values, not a UIForm pointer, because UIManager::Close destroys the form's record when it
// returns.
struct CloseUIFormCompleteEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::CloseUIFormComplete;
    CloseUIFormCompleteEventArgs(int serial, std::string asset, std::string group, std::any data)
        : serialId(serial),
          uiFormAssetName(std::move(asset)),
          uiGroupName(std::move(group)),
          userData(std::move(data)) {}
    int Id() const override { return EventId; }
    int serialId;
    std::string uiFormAssetName;
    std::string uiGroupName;
    std::any userData;
};

}  // namespace framework
