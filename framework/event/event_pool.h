#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/event/game_event_args.h"

namespace framework {

// Subscribe, unsubscribe and fire events by integer id. Fired events are queued and handed
// to every subscriber of their id at the next Update, in firing order; an event fired while
// Update delivers waits for the following Update. Main thread only.
class EventPool {
public:
    using Handler = std::function<void(void* sender, const GameEventArgs& e)>;
    using SubscriptionId = std::uint64_t;

    EventPool() = default;
    EventPool(const EventPool&) = delete;
    EventPool& operator=(const EventPool&) = delete;

    // Returns the id to unsubscribe with; a handler cannot be compared, its subscription can.
    SubscriptionId Subscribe(int id, Handler handler);
    // Safe during delivery: the handler is not called again, even for the event in flight.
    bool Unsubscribe(int id, SubscriptionId subscription);
    bool Check(int id) const;
    std::size_t Count(int id) const;

    // Queues the event; it is delivered at the next Update.
    void Fire(void* sender, std::shared_ptr<const GameEventArgs> e);
    // Delivers at once, bypassing the queue.
    void FireNow(void* sender, const GameEventArgs& e);

    void Update();
    // Drops queued events and every subscription.
    void Shutdown();

    std::size_t QueuedCount() const { return queue_.size(); }

private:
    struct Subscription {
        SubscriptionId id;
        Handler handler;
        bool removed = false;
    };
    struct QueuedEvent {
        void* sender;
        std::shared_ptr<const GameEventArgs> args;
    };

    void Deliver(void* sender, const GameEventArgs& e);
    void CompactRemoved();

    // A deque keeps each subscription in place while a handler subscribes more, so delivery
    // calls the handler where it lies; lists lose entries only between deliveries.
    std::unordered_map<int, std::deque<Subscription>> handlers_;
    std::vector<QueuedEvent> queue_;
    std::vector<QueuedEvent> delivering_;
    SubscriptionId nextSubscription_ = 1;
    int deliveryDepth_ = 0;
    bool hasRemoved_ = false;
};

}  // namespace framework
