#include "framework/event/event_pool.h"

#include <algorithm>

namespace framework {

EventPool::SubscriptionId EventPool::Subscribe(int id, Handler handler) {
    const SubscriptionId subscription = nextSubscription_++;
    handlers_[id].push_back(Subscription{subscription, std::move(handler)});
    return subscription;
}

bool EventPool::Unsubscribe(int id, SubscriptionId subscription) {
    auto it = handlers_.find(id);
    if (it == handlers_.end()) {
        return false;
    }
    for (Subscription& entry : it->second) {
        if (entry.id == subscription && !entry.removed) {
            // Erasing while a delivery walks the vector would shift it; mark and compact later.
            entry.removed = true;
            hasRemoved_ = true;
            if (deliveryDepth_ == 0) {
                CompactRemoved();
            }
            return true;
        }
    }
    return false;
}

bool EventPool::Check(int id) const {
    return Count(id) > 0;
}

std::size_t EventPool::Count(int id) const {
    auto it = handlers_.find(id);
    if (it == handlers_.end()) {
        return 0;
    }
    return static_cast<std::size_t>(std::count_if(
        it->second.begin(), it->second.end(), [](const Subscription& s) { return !s.removed; }));
}

void EventPool::Fire(void* sender, std::shared_ptr<const GameEventArgs> e) {
    if (e) {
        queue_.push_back(QueuedEvent{sender, std::move(e)});
    }
}

void EventPool::FireNow(void* sender, const GameEventArgs& e) {
    Deliver(sender, e);
}

void EventPool::Update() {
    // Swap first: whatever the handlers fire now lands in the fresh queue for the next Update.
    delivering_.swap(queue_);
    for (QueuedEvent& event : delivering_) {
        Deliver(event.sender, *event.args);
    }
    delivering_.clear();
}

void EventPool::Shutdown() {
    queue_.clear();
    if (deliveryDepth_ > 0) {
        // A handler is running from one of the lists: they go once the delivery is over.
        for (auto& [id, list] : handlers_) {
            for (Subscription& entry : list) {
                entry.removed = true;
            }
        }
        hasRemoved_ = true;
        return;
    }
    handlers_.clear();
    hasRemoved_ = false;
}

void EventPool::Deliver(void* sender, const GameEventArgs& e) {
    auto it = handlers_.find(e.Id());
    if (it == handlers_.end()) {
        return;
    }
    // Looked up once: the list stays in place while handlers run (see handlers_).
    std::deque<Subscription>& list = it->second;
    ++deliveryDepth_;
    // Subscriptions added during delivery see only later events.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!list[i].removed) {
            list[i].handler(sender, e);
        }
    }
    --deliveryDepth_;
    if (deliveryDepth_ == 0 && hasRemoved_) {
        CompactRemoved();
    }
}

void EventPool::CompactRemoved() {
    for (auto it = handlers_.begin(); it != handlers_.end();) {
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const Subscription& s) { return s.removed; }),
                   list.end());
        it = list.empty() ? handlers_.erase(it) : std::next(it);
    }
    hasRemoved_ = false;
}

}  // namespace framework
