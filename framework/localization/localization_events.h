/*
 * Carries the outcome of a dictionary load to event listeners: one type reports success with the
 * load duration, the other failure with a message. Both take their strings by value and move them
 * into their fields, and Id returns the same constant that is exposed statically as EventId.
 */
#pragma once

#include <string>

#include "framework/event/framework_event_ids.h"
#include "framework/event/game_event_args.h"

namespace framework {

struct LoadDictionarySuccessEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::LoadDictionarySuccess;
    LoadDictionarySuccessEventArgs(std::string name, std::string path, float seconds)
        : dictionaryName(std::move(name)),
          dictionaryAssetName(std::move(path)),
          duration(seconds) {}
    int Id() const override { return EventId; }
    std::string dictionaryName;
    std::string dictionaryAssetName;
    float duration;
};

struct LoadDictionaryFailureEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::LoadDictionaryFailure;
    LoadDictionaryFailureEventArgs(std::string name, std::string path, std::string message)
        : dictionaryName(std::move(name)),
          dictionaryAssetName(std::move(path)),
          errorMessage(std::move(message)) {}
    int Id() const override { return EventId; }
    std::string dictionaryName;
    std::string dictionaryAssetName;
    // Either the loader's own error text or the manager's message for a missing parser or a failed
    // parse.
    std::string errorMessage;
};

}  // namespace framework
