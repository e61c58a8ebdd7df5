/*
 * Runs a World without sockets or real time. Each Client owns a FakeLink that collects the frames
 * the world sends, and Take decodes and clears them. Requests go straight into OnPacket stamped
 * with now_, which the fixture moves forward by hand. Verify must come before entering, so Enter
 * calls it first; after that Move and Walk keep the client's own idea of its position up to date.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/world/config/map_cfg_reader.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/lobby.pb.h"
#include "server/world.h"
#include "tests/server/wire_reader.h"

// An in-memory world on a simulated clock, with clients that keep what the world sent them.
namespace world_fixture {

using Clock = World::Clock;

// Close only records its reason, so an empty closed means that the world has not ended the
// session.
class FakeLink final : public IPlayerLink {
public:
    void SendFrame(std::span<const std::uint8_t> frame) override {
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    void Close(std::string_view reason) override { closed = std::string(reason); }

    std::vector<Received> Take() {
        std::vector<Received> out = DecodeFrames(bytes);
        bytes.clear();
        return out;
    }

    std::vector<std::uint8_t> bytes;
    std::string closed;
};

// Sends the session proof of (uid, token) on a session, at a time.
inline void SendProof(World& world, World::SessionId session, std::uint64_t uid,
                      const std::string& token, Clock::time_point at) {
    ptm::ClientVertifyReq req;
    req.set_uid(uid);
    req.set_token(token);
    world.OnPacket(
        session,
        ProtoPacket(ptm::Cmd_ClientVertifyReq, std::make_shared<ptm::ClientVertifyReq>(req)), at);
}

// The world is given a reference to link, so a Client must stay at its address while connected.
struct Client {
    FakeLink link;
    World::SessionId session = 0;
    std::uint64_t entity = 0;
    float x = 0;
    float z = 0;
    // What the world answered to entering.
    std::vector<Received> entered;
};

class WorldFixture : public testing::Test {
protected:
    WorldFixture(const char* map, const char* roles) : map_(map), roles_text_(roles) {
        Build(WorldSettings{});
    }

    // May be called again to get a fresh world with other settings. The account store is kept, so
    // accounts survive as they would a restart, while sessions of the old world are gone. The
    // daily number of ad rewards is 2 whatever the caller passes.
    void Build(WorldSettings settings) {
        settings.adRewardsPerDay = 2;
        // The old world goes first, because it was built on the map and role tables that are read
        // again below.
        world_.reset();
        if (!store_) {
            store_ = std::make_unique<AccountStore>();
            EXPECT_TRUE(store_->Open(":memory:"));
        }
        EXPECT_TRUE(maps_.Init(map_));
        EXPECT_TRUE(roles_.Init(roles_text_));
        world_ = std::make_unique<World>(*maps_.GetItem(1), roles_, *store_, settings);
    }

    template <typename T>
    void Send(Client& c, int id, const T& msg) {
        // The message is copied, so the caller may change or reuse its own.
        world_->OnPacket(c.session, ProtoPacket(id, std::make_shared<T>(msg)), now_);
    }

    // Logs in, connects and verifies; returns the client with its login replies taken.
    Client& Verify(const std::string& device) {
        const auto login = world_->Login(device, now_);
        EXPECT_TRUE(login.has_value());
        // Adding at the end of a deque leaves references to earlier clients valid, which tests and
        // the world rely on.
        Client& c = clients_.emplace_back();
        c.session = world_->Connect(c.link);
        SendProof(*world_, c.session, login->UID, login->Token, now_);
        const std::vector<Received> replies = c.link.Take();
        // A successful proof is answered with two messages, and the second one carries the
        // player's own entity id.
        EXPECT_EQ(replies.size(), 2u);
        if (replies.size() == 2) {
            c.entity = replies[1].As<ptm::MRolePropsSyncClient>().entityid();
        }
        return c;
    }

    Client& Enter(const std::string& device) {
        Client& c = Verify(device);
        Send(c, ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
        c.entered = c.link.Take();
        const std::vector<Received>& replies = c.entered;
        EXPECT_FALSE(replies.empty());
        if (!replies.empty()) {
            // The confirmation must be the first reply; any other type here throws.
            const auto& ok = replies[0].As<ptm::EnterCellOk>();
            c.x = ok.pos().x();
            c.z = ok.pos().z();
        }
        return c;
    }

    // The tick's end, where waiting moves are relayed.
    void EndTick() { world_->Tick(now_); }

    // Walks straight to (x, z) at the role's speed in 1/15 s steps, a tick after each.
    void Walk(Client& c, float x, float z, float speed = 4.0f) {
        // At speed 4 a step is 0.267 long. Each takes 67 ms, slightly more than 1/15 s, so the
        // pace stays just below the speed. A distance of 1 takes four steps, the last one 0.2, as
        // the factor t is capped at 1 to land on the target.
        const float step = speed / 15.0f;
        while (std::hypot(x - c.x, z - c.z) > 1e-4f) {
            const float d = std::hypot(x - c.x, z - c.z);
            const float t = std::min(1.0f, step / d);
            Move(c, c.x + (x - c.x) * t, c.z + (z - c.z) * t, std::chrono::milliseconds(67));
            EndTick();
        }
    }

    void Move(Client& c, float x, float z, Clock::duration after) {
        // The clock moves before the request is sent, so the world sees the move as made after
        // that interval.
        now_ += after;
        ptm::MoveReq req;
        req.mutable_pos()->set_x(x);
        req.mutable_pos()->set_z(z);
        Send(c, ptm::Cmd_MoveReq, req);
        // The position is stored as requested, without checking whether the world accepted the
        // move.
        c.x = x;
        c.z = z;
    }

    // Flattens the updates into pairs of enter flag and entity id, in order of arrival and then by
    // record key.
    static std::vector<std::pair<bool, std::uint64_t>> AoiOf(const std::vector<Received>& in) {
        std::vector<std::pair<bool, std::uint64_t>> out;
        for (const Received& r : in) {
            if (r.id == ptm::Cmd_EntityAOIS) {
                for (const AoiEntry& e : ReadAoiRecords(r.As<ptm::EntityAOIS>())) {
                    out.emplace_back(e.enter, e.entity.entityid());
                }
            }
        }
        return out;
    }

    static int CountOf(const std::vector<Received>& in, int id) {
        return static_cast<int>(
            std::count_if(in.begin(), in.end(), [id](const Received& r) { return r.id == id; }));
    }

    const char* map_;
    const char* roles_text_;
    // Starting an hour after the clock's zero keeps a default time_point clearly in the past.
    Clock::time_point now_ = Clock::time_point() + std::chrono::hours(1);
    // The store and both tables are declared before world_, so they are destroyed after the world
    // that uses them.
    std::unique_ptr<AccountStore> store_;
    MapCfgReader maps_;
    RoleCfgReader roles_;
    std::unique_ptr<World> world_;
    std::deque<Client> clients_;
};

}  // namespace world_fixture
