/*
 * Keeps the channels in a map from name to owning pointer. A pointer handed out by creation or
 * lookup is borrowed and lasts until that name is destroyed or the manager shuts down.
 */
#include "framework/network/network_channel_manager.h"

#include "engine/core/log.h"

namespace framework {

NetworkChannel* NetworkChannelManager::CreateNetworkChannel(
    const std::string& name, std::unique_ptr<INetworkChannelHelper> helper) {
    if (!helper) {
        spdlog::error("network channel '{}' needs a helper", name);
        return nullptr;
    }
    if (HasNetworkChannel(name)) {
        spdlog::error("network channel '{}' already exists", name);
        return nullptr;
    }
    // Moving the owner into the map leaves the heap object where it is, so raw stays valid.
    auto channel = std::make_unique<NetworkChannel>(name, std::move(helper), events_);
    NetworkChannel* raw = channel.get();
    channels_.emplace(name, std::move(channel));
    return raw;
}

NetworkChannel* NetworkChannelManager::GetNetworkChannel(const std::string& name) const {
    auto it = channels_.find(name);
    return it == channels_.end() ? nullptr : it->second.get();
}

bool NetworkChannelManager::DestroyNetworkChannel(const std::string& name) {
    return channels_.erase(name) > 0;
}

void NetworkChannelManager::Update(float elapsedSeconds, float realElapsedSeconds) {
    // Goes in name order. Erasing the channel being visited would invalidate this loop's iterator.
    for (auto& [name, channel] : channels_) {
        channel->Update(elapsedSeconds, realElapsedSeconds);
    }
}

void NetworkChannelManager::Shutdown() {
    channels_.clear();
}

}  // namespace framework
