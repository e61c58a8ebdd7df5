/*
 * Payloads that report how a show or hide ended, queued on the event pool by the entity manager.
 * In each type the EventId constant serves subscribers, and Id() returns the same number so the
 * pool can find their handlers at delivery. The success event points at the live entity, while the
 * failure and hide events carry copies of the id and names, because by delivery there is no such
 * entity record to read them from.
 */
#pragma once

#include <any>
#include <string>

#include "framework/event/framework_event_ids.h"
#include "framework/event/game_event_args.h"

namespace framework {

class Entity;

struct ShowEntitySuccessEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::ShowEntitySuccess;
    ShowEntitySuccessEventArgs(Entity* e, float seconds, std::any data)
        : entity(e), duration(seconds), userData(std::move(data)) {}
    int Id() const override { return EventId; }
    Entity* entity;  // valid while the entity stays shown
    float duration;
    // The value given to ShowEntity, moved in after OnInit and OnShow have read it.
    std::any userData;
};

struct ShowEntityFailureEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::ShowEntityFailure;
    ShowEntityFailureEventArgs(int id, std::string asset, std::string group, std::string message,
                               std::any data)
        : entityId(id),
          entityAssetName(std::move(asset)),
          entityGroupName(std::move(group)),
          errorMessage(std::move(message)),
          userData(std::move(data)) {}
    int Id() const override { return EventId; }
    int entityId;
    std::string entityAssetName;
    std::string entityGroupName;
    std::string errorMessage;
    std::any userData;
};

struct HideEntityCompleteEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::HideEntityComplete;
    HideEntityCompleteEventArgs(int id, std::string asset, std::string group, std::any data)
        : entityId(id),
          entityAssetName(std::move(asset)),
          entityGroupName(std::move(group)),
          userData(std::move(data)) {}
    int Id() const override { return EventId; }
    int entityId;
    std::string entityAssetName;
    std::string entityGroupName;
    std::any userData;
};

}  // namespace framework
