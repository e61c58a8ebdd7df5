#include <gtest/gtest.h>

#include <asio.hpp>

#include <array>
#include <memory>
#include <vector>

#include "game/network/packet_codec.h"
#include "server/connection.h"
#include "tests/server/gameplay_fixture.h"

namespace {

using namespace gameplay_fixture;

// Connections of the world over real loopback sockets, with no game service around them:
// nothing but a reply is written until the test flushes as the tick's end does.
class ConnectionTest : public GameplayTest {
protected:
    struct Peer {
        std::unique_ptr<asio::ip::tcp::socket> socket;
        std::shared_ptr<Connection> connection;
        std::vector<std::uint8_t> bytes;
        std::uint64_t entity = 0;
    };

    ConnectionTest() : acceptor_(io_, {asio::ip::make_address("127.0.0.1"), 0}) {}

    Peer& Open() {
        Peer& p = peers_.emplace_back();
        p.socket = std::make_unique<asio::ip::tcp::socket>(io_);
        p.socket->connect(acceptor_.local_endpoint());
        Connection::Hooks hooks{[](Connection&) {}, [] {}, [] {}};
        p.connection = std::make_shared<Connection>(acceptor_.accept(), *world_, Registry(),
                                                    budget_, std::move(hooks));
        p.connection->Start();
        return p;
    }

    template <typename T>
    void Send(Peer& p, int id, const T& msg) {
        std::vector<std::uint8_t> frame;
        PacketCodec::AppendFrame(id, msg, frame);
        asio::write(*p.socket, asio::buffer(frame));
    }

    // Runs the server side until the peer has received a message of this id, for at most a
    // few seconds; returns what arrived, that message included.
    std::vector<Received> WaitFor(Peer& p, int id) {
        for (int round = 0; round < 300; ++round) {
            io_.run_for(std::chrono::milliseconds(10));
            ReadAvailable(p);
            std::vector<Received> got = DecodeFrames(p.bytes);
            for (const Received& r : got) {
                if (r.id == id) {
                    p.bytes.clear();
                    return got;
                }
            }
        }
        ADD_FAILURE() << "message " << id << " never arrived";
        return {};
    }

    static void ReadAvailable(Peer& p) {
        while (p.socket->available() > 0) {
            std::array<std::uint8_t, 4096> chunk;
            const std::size_t n = p.socket->read_some(asio::buffer(chunk));
            p.bytes.insert(p.bytes.end(), chunk.begin(), chunk.begin() + n);
        }
    }

    Peer& Join(const std::string& device) {
        Peer& p = Open();
        const auto login = world_->Login(device, Clock::now());
        EXPECT_TRUE(login.has_value());
        ptm::ClientVertifyReq verify;
        verify.set_uid(login ? login->UID : 0);
        verify.set_token(login ? login->Token : "");
        Send(p, ptm::Cmd_ClientVertifyReq, verify);
        for (const Received& r : WaitFor(p, ptm::Cmd_MRolePropsSyncClient)) {
            if (r.id == ptm::Cmd_MRolePropsSyncClient) {
                p.entity = r.As<ptm::MRolePropsSyncClient>().entityid();
            }
        }
        Send(p, ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
        WaitFor(p, ptm::Cmd_EnterCellOk);
        return p;
    }

    // What the game service does at the tick's end.
    void EndTick() {
        world_->Tick(Clock::now());
        for (Peer& p : peers_) {
            p.connection->Flush();
        }
    }

    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    OutputBudget budget_{std::size_t{64} * 1024 * 1024};
    std::deque<Peer> peers_;
};

TEST_F(ConnectionTest, ARequestIsAnsweredWithoutATick) {
    Peer& a = Join("device-a");
    Send(a, ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
    WaitFor(a, ptm::Cmd_RankBoardResp);
}

TEST_F(ConnectionTest, AReplyIsWrittenByTheHandlerThatReadTheRequest) {
    Peer& a = Join("device-a");
    io_.poll();
    const std::uint64_t writes = a.connection->Writes();
    Send(a, ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
    // One handler: the read. A reply left for a later round would wait behind whatever the
    // loop runs next, a tick's work and writes included.
    io_.run_one();
    EXPECT_EQ(a.connection->Writes(), writes + 1);
    WaitFor(a, ptm::Cmd_RankBoardResp);
}

TEST_F(ConnectionTest, WhatOthersCauseWaitsForTheTicksEndAndLeavesInOneWrite) {
    Peer& a = Join("device-a");
    Peer& b = Join("device-b");
    // B's entering is a view change for A, too.
    EndTick();
    WaitFor(a, ptm::Cmd_EntityAOIS);
    const std::uint64_t writes = a.connection->Writes();
    // A view change, a property sync and two moves for A, each caused by B.
    Send(b, ptm::Cmd_DropBoomReq, ptm::DropBoomReq());
    ptm::SetPlayerNameReq name;
    name.set_playername("Bee");
    Send(b, ptm::Cmd_SetPlayerNameReq, name);
    for (const float x : {0.05f, 0.1f}) {
        ptm::MoveReq move;
        move.mutable_pos()->set_x(4.5f + x);
        move.mutable_pos()->set_z(2.5f);
        Send(b, ptm::Cmd_MoveReq, move);
    }
    Send(b, ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
    // B's last reply shows that all of B's requests were handled.
    WaitFor(b, ptm::Cmd_RankBoardResp);
    EXPECT_EQ(a.connection->Writes(), writes);

    EndTick();
    const std::vector<Received> got = WaitFor(a, ptm::Cmd_MoveUpdate);
    EXPECT_EQ(a.connection->Writes(), writes + 1);
    EXPECT_EQ(CountOf(got, ptm::Cmd_EntityAOIS), 1);
    EXPECT_EQ(CountOf(got, ptm::Cmd_PropsSyncClient), 1);
    EXPECT_EQ(CountOf(got, ptm::Cmd_MoveUpdate), 1);
    EXPECT_FLOAT_EQ(got.back().As<ptm::MoveUpdate>().pos().x(), 4.6f);
}

}  // namespace
