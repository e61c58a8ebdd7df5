#pragma once

#include <google/protobuf/message.h>

#include <any>
#include <memory>
#include <string>

#include "framework/event/game_event_args.h"

// What an event carries: a received message, shared with the packet it came in, or the
// object of one of the game's own events (a pointer, not owned). Neither needs an
// allocation of its own.
struct EventUserData {
    EventUserData() = default;
    EventUserData(std::shared_ptr<google::protobuf::Message> msg) : message(std::move(msg)) {}
    template <class T>
    requires(!std::is_base_of_v<google::protobuf::Message, T>) EventUserData(T* carried)
        : object(carried) {}

    bool has_value() const { return message != nullptr || object.has_value(); }

    std::shared_ptr<google::protobuf::Message> message;
    std::any object;
};

// The event that carries a received message or a game event's object.
class EventArgs final : public framework::GameEventArgs {
public:
    EventArgs(int eventId, EventUserData userData, std::string wireBody = {})
        : m_EventId(eventId), UserData(std::move(userData)), WireBody(std::move(wireBody)) {}

    int Id() const override { return m_EventId; }
    void Clear() override {}

    int m_EventId;
    EventUserData UserData;
    // The message's body as received, for messages whose decoded form loses the wire order
    // (map fields); empty otherwise.
    std::string WireBody;
};
