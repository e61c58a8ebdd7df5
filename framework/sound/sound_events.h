/*
 * Tells listeners that a sound which had been given a serial id will not play: its asset failed to
 * load, every agent of its group held a higher priority, or the backend refused it. A request for
 * an unknown group raises no such event.
 */
#pragma once

#include <any>
#include <string>

#include "framework/event/framework_event_ids.h"
#include "framework/event/game_event_args.h"

namespace framework {

struct PlaySoundFailureEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::PlaySoundFailure;
    PlaySoundFailureEventArgs(int serial, std::string asset, std::string group, std::string message,
                              std::any data)
        : serialId(serial),
          soundAssetName(std::move(asset)),
          soundGroupName(std::move(group)),
          errorMessage(std::move(message)),
          userData(std::move(data)) {}
    int Id() const override { return EventId; }
    int serialId;
    std::string soundAssetName;
    std::string soundGroupName;
    std::string errorMessage;
    std::any userData;
};

}  // namespace framework
