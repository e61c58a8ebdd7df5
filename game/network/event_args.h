#pragma once

#include <any>

#include "framework/event/game_event_args.h"

// The event that carries a received message (UserData holds a
// std::shared_ptr<google::protobuf::Message>) or a game event's object (a pointer).
class EventArgs final : public framework::GameEventArgs {
public:
    EventArgs(int eventId, std::any userData) : m_EventId(eventId), UserData(std::move(userData)) {}

    int Id() const override { return m_EventId; }
    void Clear() override {}

    int m_EventId;
    std::any UserData;
};
