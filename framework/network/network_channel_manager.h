#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "framework/event/event_pool.h"
#include "framework/network/network_channel.h"

namespace framework {

// Owns the named channels and drives them once a frame.
class NetworkChannelManager {
public:
    explicit NetworkChannelManager(EventPool& events) : events_(events) {}
    ~NetworkChannelManager() { Shutdown(); }
    NetworkChannelManager(const NetworkChannelManager&) = delete;
    NetworkChannelManager& operator=(const NetworkChannelManager&) = delete;

    // Null (with an error line) when the name is taken or the helper is missing.
    NetworkChannel* CreateNetworkChannel(const std::string& name,
                                         std::unique_ptr<INetworkChannelHelper> helper);
    NetworkChannel* GetNetworkChannel(const std::string& name) const;
    bool HasNetworkChannel(const std::string& name) const { return channels_.count(name) > 0; }
    bool DestroyNetworkChannel(const std::string& name);
    std::size_t Count() const { return channels_.size(); }

    void Update(float elapsedSeconds, float realElapsedSeconds);
    void Shutdown();

private:
    EventPool& events_;
    std::map<std::string, std::unique_ptr<NetworkChannel>> channels_;
};

}  // namespace framework
