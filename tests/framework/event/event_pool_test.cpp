/*
 * Tests an event pool in which Fire queues an event, Update delivers the queue and FireNow
 * delivers on the spot. Handlers are kept per event id and identified by the subscription id that
 * Subscribe returns. Much of the attention goes to handlers that change the pool while it is
 * delivering, by firing, subscribing, unsubscribing or shutting it down. Most tests collect labels
 * in a vector, so both the order and the absence of calls can be checked.
 */
#include "framework/event/event_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using framework::EventPool;
using framework::GameEventArgs;

// The id is chosen per object, so one type can stand for any event, and the label tells apart
// events that share an id.
struct TestEvent final : GameEventArgs {
    TestEvent(int id, std::string label) : id_(id), label(std::move(label)) {}
    int Id() const override { return id_; }
    int id_;
    std::string label;
};

std::shared_ptr<TestEvent> Event(int id, std::string label) {
    return std::make_shared<TestEvent>(id, std::move(label));
}

// The cast is unchecked, and is valid because the events fired in these tests are TestEvent
// objects.
const std::string& LabelOf(const GameEventArgs& e) {
    return static_cast<const TestEvent&>(e).label;
}

TEST(EventPool, DeliversQueuedEventsAtUpdateInFiringOrderToEverySubscriber) {
    EventPool pool;
    std::vector<std::string> seen;
    pool.Subscribe(1, [&](void*, const GameEventArgs& e) { seen.push_back("a:" + LabelOf(e)); });
    pool.Subscribe(1, [&](void*, const GameEventArgs& e) { seen.push_back("b:" + LabelOf(e)); });
    pool.Subscribe(2, [&](void*, const GameEventArgs& e) { seen.push_back("c:" + LabelOf(e)); });

    pool.Fire(nullptr, Event(1, "first"));
    pool.Fire(nullptr, Event(2, "second"));
    // An event without subscribers is still taken off the queue, as the count of 0 at the end
    // shows.
    pool.Fire(nullptr, Event(3, "nobody listens"));
    EXPECT_TRUE(seen.empty()) << "firing must not deliver before the update";

    pool.Update();
    EXPECT_EQ(seen, (std::vector<std::string>{"a:first", "b:first", "c:second"}));
    EXPECT_EQ(pool.QueuedCount(), 0u);
}

TEST(EventPool, PassesTheSender) {
    EventPool pool;
    int owner = 0;
    void* received = nullptr;
    pool.Subscribe(7, [&](void* sender, const GameEventArgs&) { received = sender; });
    pool.Fire(&owner, Event(7, ""));
    pool.Update();
    EXPECT_EQ(received, &owner);
}

// The chained event goes into the next round, so a handler that keeps firing cannot hold one
// Update in an endless loop.
TEST(EventPool, EventFiredDuringDeliveryWaitsForTheNextUpdate) {
    EventPool pool;
    std::vector<std::string> seen;
    pool.Subscribe(1, [&](void*, const GameEventArgs& e) {
        seen.push_back(LabelOf(e));
        pool.Fire(nullptr, Event(2, "chained"));
    });
    pool.Subscribe(2, [&](void*, const GameEventArgs& e) { seen.push_back(LabelOf(e)); });

    pool.Fire(nullptr, Event(1, "origin"));
    pool.Update();
    EXPECT_EQ(seen, (std::vector<std::string>{"origin"}));
    pool.Update();
    EXPECT_EQ(seen, (std::vector<std::string>{"origin", "chained"}));
}

TEST(EventPool, UnsubscribingDuringDeliveryIsSafeAndTakesEffectAtOnce) {
    EventPool pool;
    std::vector<std::string> seen;
    // Both ids are declared ahead of the handler and captured by reference, because their values
    // are known only after Subscribe has returned.
    EventPool::SubscriptionId second = 0;
    EventPool::SubscriptionId self = 0;
    self = pool.Subscribe(1, [&](void*, const GameEventArgs& e) {
        seen.push_back("first:" + LabelOf(e));
        pool.Unsubscribe(1, self);
        pool.Unsubscribe(1, second);
    });
    second = pool.Subscribe(1, [&](void*, const GameEventArgs&) { seen.push_back("second"); });

    // The first handler removes both subscriptions while x is being delivered. The second handler
    // then misses x although it was subscribed when x was fired, and y finds nobody.
    pool.Fire(nullptr, Event(1, "x"));
    pool.Fire(nullptr, Event(1, "y"));
    pool.Update();
    EXPECT_EQ(seen, (std::vector<std::string>{"first:x"}));
    EXPECT_FALSE(pool.Check(1));
}

TEST(EventPool, SubscriberAddedDuringDeliverySeesOnlyLaterEvents) {
    EventPool pool;
    int lateCalls = 0;
    // Keeps the handler from adding another subscriber on the second event, so the final count of
    // 1 belongs to a single late handler.
    bool added = false;
    pool.Subscribe(1, [&](void*, const GameEventArgs&) {
        if (!added) {
            added = true;
            pool.Subscribe(1, [&](void*, const GameEventArgs&) { ++lateCalls; });
        }
    });
    pool.Fire(nullptr, Event(1, ""));
    pool.Update();
    EXPECT_EQ(lateCalls, 0);
    pool.Fire(nullptr, Event(1, ""));
    pool.Update();
    EXPECT_EQ(lateCalls, 1);
}

// The event id and the subscription id must belong together, and a subscription can be removed
// once.
TEST(EventPool, UnsubscribeOfUnknownSubscriptionReportsFalse) {
    EventPool pool;
    const auto id = pool.Subscribe(1, [](void*, const GameEventArgs&) {});
    EXPECT_FALSE(pool.Unsubscribe(2, id));
    EXPECT_TRUE(pool.Unsubscribe(1, id));
    EXPECT_FALSE(pool.Unsubscribe(1, id));
    EXPECT_EQ(pool.Count(1), 0u);
}

TEST(EventPool, FireNowDeliversImmediately) {
    EventPool pool;
    int calls = 0;
    pool.Subscribe(5, [&](void*, const GameEventArgs&) { ++calls; });
    // A temporary is enough, since the handlers have finished before the call returns.
    pool.FireNow(nullptr, TestEvent(5, ""));
    EXPECT_EQ(calls, 1);
}

// The running handler's own state must stay where it is while it adds subscriptions: to its
// own id (its list grows) and to many others (the table of lists grows).
TEST(EventPool, HandlerSubscribingManyMoreKeepsItsOwnState) {
    EventPool pool;
    std::vector<std::string> seen;
    const std::string name(64, 'h');  // too long to be kept inside the handler object
    pool.Subscribe(1, [&pool, &seen, name](void*, const GameEventArgs&) {
        for (int id = 1; id <= 200; ++id) {
            pool.Subscribe(id, [](void*, const GameEventArgs&) {});
        }
        // Reads the captured values after the 200 subscriptions, when a handler that had been
        // moved or freed would show damaged state. Id 1 ends with two handlers, this one and the
        // one added in the loop.
        seen.push_back(name);
    });
    pool.Fire(nullptr, Event(1, ""));
    pool.Update();
    EXPECT_EQ(seen, std::vector<std::string>{name});
    EXPECT_EQ(pool.Count(1), 2u);
    EXPECT_EQ(pool.Count(200), 1u);
}

// Shutdown inside the first handler cuts off the second handler of the same event as well as the
// event still queued.
TEST(EventPool, ShutdownDuringDeliveryStopsItAndLeavesTheRestUndelivered) {
    EventPool pool;
    std::vector<std::string> seen;
    pool.Subscribe(1, [&](void*, const GameEventArgs& e) {
        seen.push_back("first:" + LabelOf(e));
        pool.Shutdown();
    });
    pool.Subscribe(1, [&](void*, const GameEventArgs&) { seen.push_back("second"); });
    pool.Subscribe(2, [&](void*, const GameEventArgs&) { seen.push_back("other"); });
    pool.Fire(nullptr, Event(1, "x"));
    pool.Fire(nullptr, Event(2, "y"));
    pool.Update();
    EXPECT_EQ(seen, std::vector<std::string>{"first:x"});
    EXPECT_FALSE(pool.Check(1));
    EXPECT_FALSE(pool.Check(2));

    // The pool accepts new subscriptions after Shutdown. Only "after" arrives, which proves that
    // the old event y was discarded and not kept for later.
    pool.Subscribe(2, [&](void*, const GameEventArgs& e) { seen.push_back(LabelOf(e)); });
    pool.Fire(nullptr, Event(2, "after"));
    pool.Update();
    EXPECT_EQ(seen, (std::vector<std::string>{"first:x", "after"}));
}

}  // namespace
