#pragma once

#include <google/protobuf/message.h>

#include <memory>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/log.h"
#include "framework/event/event_pool.h"
#include "game/network/event_args.h"
#include "ptm/cmd.pb.h"

// One subscriber's record of its event subscriptions, so that it can give them all back.
class EventHelper {
public:
    using Handler = framework::EventPool::Handler;

    explicit EventHelper(framework::EventPool& pool) : pool_(pool) {}
    // Gives back whatever the owner forgot to: a handler must never outlive its owner.
    ~EventHelper() { OnDestroy(); }
    EventHelper(const EventHelper&) = delete;
    EventHelper& operator=(const EventHelper&) = delete;

    // At most one handler per id and helper; a second one is refused with an error line.
    bool Subscribe(int id, Handler handler);
    bool Subscribe(ptm::ECmd cmd, Handler handler) {
        return Subscribe(static_cast<int>(cmd), std::move(handler));
    }
    void OnDestroy();

    std::size_t Count() const { return eventDict.size(); }

    // The event's UserData as a T: a ptm message type for network events, otherwise the
    // object a game event carries (given as a T*). Null when absent or of another type.
    // A received message lives only until its delivery is over (its memory is reused for
    // later messages): a subscriber that needs it afterwards keeps a copy.
    template <class T>
    static T* GetUserData(const framework::GameEventArgs& e);

private:
    struct Entry {
        Handler handler;
        framework::EventPool::SubscriptionId subscription;
    };

    framework::EventPool& pool_;
    std::unordered_map<int, Entry> eventDict;
};

template <class T>
T* EventHelper::GetUserData(const framework::GameEventArgs& e) {
    // EventArgs is final: comparing the type is the cast check, and cheaper than dynamic_cast.
    if (typeid(e) != typeid(EventArgs)) {
        spdlog::error("GetUserData: event {} does not carry EventArgs", e.Id());
        return nullptr;
    }
    const auto* args = static_cast<const EventArgs*>(&e);
    if (!args->UserData.has_value()) {
        return nullptr;
    }
    if constexpr (std::is_base_of_v<google::protobuf::Message, T>) {
        google::protobuf::Message* message = args->UserData.message.get();
        if (message == nullptr) {
            spdlog::error("GetUserData: event {} carries no message", e.Id());
            return nullptr;
        }
        // Generated message classes are final too; no descriptor look-up on every delivery.
        if (typeid(*message) != typeid(T)) {
            spdlog::error("GetUserData: event {} carries {}, not {}", e.Id(),
                          message->GetDescriptor()->full_name(), T::descriptor()->full_name());
            return nullptr;
        }
        return static_cast<T*>(message);
    } else {
        T* const* object = std::any_cast<T*>(&args->UserData.object);
        if (object == nullptr) {
            spdlog::error("GetUserData: event {} carries another type", e.Id());
            return nullptr;
        }
        return *object;
    }
}
