/*
 * Defines the error codes and event payloads by which a network channel reports its connection,
 * closing, missed heartbeats and failures. Each payload ties one FrameworkEventId constant to
 * Id(), so code that holds only a GameEventArgs can tell which struct it has before casting.
 */
#pragma once

#include <string>

#include "framework/event/framework_event_ids.h"
#include "framework/event/game_event_args.h"

namespace framework {

// A forward declaration is enough, since the events only store a pointer to the channel.
class NetworkChannel;

enum class NetworkErrorCode {
    Unknown,
    AddressFamilyError,
    SocketError,
    ConnectError,
    SendError,
    ReceiveError,
    SerializeError,
    DeserializePacketHeaderError,
    DeserializePacketError,
    PacketTooLargeError,
};

const char* ToString(NetworkErrorCode code);

// Channel events are raised through the global event pool; the channel pointer identifies
// the source and stays valid until the event has been delivered (channels are destroyed
// only from the main thread, after their queued events are dropped by Shutdown).
struct NetworkConnectedEventArgs final : GameEventArgs {
    // Static, so the id can be named without an event at hand; Id() gives the same value through
    // the base class.
    static constexpr int EventId = FrameworkEventId::NetworkConnected;
    explicit NetworkConnectedEventArgs(NetworkChannel* c) : channel(c) {}
    int Id() const override { return EventId; }
    NetworkChannel* channel;
};

struct NetworkClosedEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::NetworkClosed;
    explicit NetworkClosedEventArgs(NetworkChannel* c) : channel(c) {}
    int Id() const override { return EventId; }
    NetworkChannel* channel;
};

struct NetworkMissHeartBeatEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::NetworkMissHeartBeat;
    NetworkMissHeartBeatEventArgs(NetworkChannel* c, int count) : channel(c), missCount(count) {}
    int Id() const override { return EventId; }
    NetworkChannel* channel;
    // Set by whoever raises the event; nothing here counts or resets it.
    int missCount;
};

struct NetworkErrorEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::NetworkError;
    // The message is taken by value and moved in, so the event owns its text and does not depend
    // on the caller's string while it is queued.
    NetworkErrorEventArgs(NetworkChannel* c, NetworkErrorCode code, std::string message)
        : channel(c), errorCode(code), errorMessage(std::move(message)) {}
    int Id() const override { return EventId; }
    NetworkChannel* channel;
    NetworkErrorCode errorCode;
    std::string errorMessage;
};

// Carries no error code: the text is all a handler gets to act on.
struct NetworkCustomErrorEventArgs final : GameEventArgs {
    static constexpr int EventId = FrameworkEventId::NetworkCustomError;
    NetworkCustomErrorEventArgs(NetworkChannel* c, std::string data)
        : channel(c), customErrorData(std::move(data)) {}
    int Id() const override { return EventId; }
    NetworkChannel* channel;
    std::string customErrorData;
};

}  // namespace framework
