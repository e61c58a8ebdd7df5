/*
 * Keeps eventDict and the pool in step: Subscribe records the pool's subscription id beside the
 * handler, and OnDestroy hands these ids back before it clears the map.
 */
#include "game/network/event_helper.h"

bool EventHelper::Subscribe(int id, Handler handler) {
    if (eventDict.count(id) > 0) {
        spdlog::error("EventHelper: event {} is already subscribed by this owner", id);
        return false;
    }
    const auto subscription = pool_.Subscribe(id, handler);
    eventDict.emplace(id, Entry{std::move(handler), subscription});
    return true;
}

void EventHelper::OnDestroy() {
    for (const auto& [id, entry] : eventDict) {
        pool_.Unsubscribe(id, entry.subscription);
    }
    eventDict.clear();
}
