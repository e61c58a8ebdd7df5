#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "framework/network/network_channel.h"
#include "game/network/network_channel_helper.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "tests/support/network/test_peer.h"
#include "tests/game/services/game_host.h"

// Creates the channel "main" on the game's services and connects it to the peer, running
// frames until it is up; null when it cannot be made or does not connect.
inline framework::NetworkChannel* ConnectMainChannel(GameHost& host, TestPeer& peer) {
    framework::NetworkChannel* channel = GameEntry::Network().CreateNetworkChannel(
        Constant::Network::MainChannel, std::make_unique<NetworkChannelHelper>(GameEntry::Event()));
    if (channel == nullptr) {
        return nullptr;
    }
    channel->Connect("127.0.0.1", peer.Port());
    peer.Accept();
    // The bound only keeps a broken build from hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!channel->Connected() && std::chrono::steady_clock::now() < deadline) {
        host.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return channel->Connected() ? channel : nullptr;
}
