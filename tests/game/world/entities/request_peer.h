#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/network/client/client_api.h"
#include "ptm/cmd.pb.h"
#include "tests/game/network/main_channel.h"
#include "tests/support/network/test_peer.h"

// The server end of the channel "main", for tests that check which requests the world sends.
class RequestPeer {
public:
    explicit RequestPeer(GameHost& host) : host_(host) {
        ClientAPI::Reset();
        channel_ = ConnectMainChannel(host, peer_);
        EXPECT_NE(channel_, nullptr);
    }
    ~RequestPeer() { ClientAPI::Reset(); }
    RequestPeer(const RequestPeer&) = delete;
    RequestPeer& operator=(const RequestPeer&) = delete;

    // The requests sent since the last call, in order: a rank board request closes them, so
    // that "nothing" is read without waiting for a time-out.
    std::vector<TestPeer::Frame> Sent() {
        ClientAPI::Instance().RequestRankBoardData();
        host_.Frames(2);
        std::vector<TestPeer::Frame> frames;
        for (;;) {
            TestPeer::Frame frame = TestPeer::Split(peer_.ReadFrame());
            if (frame.id == ptm::Cmd_RankBoardReq) {
                return frames;
            }
            frames.push_back(std::move(frame));
        }
    }

private:
    GameHost& host_;
    TestPeer peer_;
    framework::NetworkChannel* channel_ = nullptr;
};
