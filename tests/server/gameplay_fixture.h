/*
 * Builds a small game world for tests, sends requests to it as clients, and decodes the messages
 * those clients get back into plain values. A derived test normally calls EnterTwo first, which
 * sets a_ and b_ and records the block ids that BlockAt looks up. The reading helpers work on a
 * batch returned by a client's link.Take(), so one batch can be searched for several kinds of
 * message. A test moves time itself, through now_ and Advance.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "game/world/properties/block_property.h"
#include "game/world/properties/boom_property.h"
#include "game/world/properties/prop_property.h"
#include "game/world/properties/propertys.h"
#include "ptm/game.pb.h"
#include "tests/server/world_fixture.h"
#include "tests/support/log_capture.h"

namespace gameplay_fixture {

using namespace world_fixture;

// One area-of-interest cell, so everyone sees everything. Around spawn A (2, 2): a
// destructible block west of it, an indestructible one south, another three cells north.
inline constexpr const char* kMap = R"([{"Id":1,"Width":16,"Height":16,
    "SpawnPoint":[{"X":2,"Y":2},{"X":4,"Y":2},{"X":10,"Y":10}],
    "BlockItem":[{"X":1,"Y":2,"Type":1},{"X":2,"Y":1,"Type":0},{"X":2,"Y":5,"Type":0}]}])";
// Role 1 is at its maxima already and has no skill; the others have room and skills.
inline constexpr const char* kRoles = R"([
    {"Id":1,"BaseSpeed":4,"BasePower":1,"BaseCount":1,"MaxSpeed":4,"MaxPower":1,"MaxCount":1},
    {"Id":2,"BaseSpeed":4,"BasePower":1,"BaseCount":1,"MaxSpeed":5,"MaxPower":3,"MaxCount":3},
    {"Id":3,"BaseSpeed":4,"BasePower":1,"BaseCount":1,"MaxSpeed":5,"MaxPower":3,"MaxCount":3},
    {"Id":4,"BaseSpeed":4,"BasePower":1,"BaseCount":1,"MaxSpeed":5,"MaxPower":3,"MaxCount":3},
    {"Id":5,"BaseSpeed":4,"BasePower":1,"BaseCount":1,"MaxSpeed":5,"MaxPower":3,"MaxCount":3}])";

// The one block of Type 1 in kMap; the two must change together.
inline constexpr Cell kDestructible{1, 2};

// Views the string's bytes without copying, so the span is valid only while that string lives
// unchanged.
inline std::span<const std::uint8_t> Bytes(const std::string& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

class GameplayTest : public WorldFixture {
protected:
    GameplayTest() : WorldFixture(kMap, kRoles) {
        WorldSettings settings;
        settings.dev = true;
        settings.propDropChance = 0;
        Build(settings);
    }

    // Leaves a_, b_ and blocks_ as they are, so call it before EnterTwo; pointers and ids gathered
    // earlier would describe the previous world.
    void Rebuild(double propDropChance) {
        WorldSettings settings;
        settings.dev = true;
        settings.propDropChance = propDropChance;
        Build(settings);
    }

    // Runs a single tick at the new time, however long the step. Whatever fell due in between is
    // handled by that one tick.
    void Advance(Clock::duration d) {
        now_ += d;
        world_->Tick(now_);
    }

    void SetRole(Client& c, std::uint64_t role) {
        ptm::DebugCmd cmd;
        cmd.set_cmd("Role");
        cmd.set_val(role);
        Send(c, ptm::Cmd_DebugCmd, cmd);
    }

    void UseSkill(Client& c, float yaw) {
        ptm::UseSkillReq req;
        // Called for its side effect: it makes the use point present in the request, with default
        // coordinates.
        req.mutable_usepoint();
        // The yaw is in degrees and travels in y: 0 faces +z (north), 90 faces +x (east).
        req.mutable_direction()->set_y(yaw);
        Send(c, ptm::Cmd_UseSkillReq, req);
    }

    // Serves the requests that carry just a target id. T, the message id and the setter must
    // belong together; the compiler checks the setter against T, but not the id.
    template <typename T>
    void Request(Client& c, int id, void (T::*set)(std::uint64_t), std::uint64_t target) {
        T req;
        (req.*set)(target);
        Send(c, id, req);
    }

    // The States that property updates of an entity carried, in order, as a pawn decodes them.
    static std::vector<std::uint32_t> PawnStates(const std::vector<Received>& in,
                                                 std::uint64_t entity) {
        std::vector<std::uint32_t> out;
        for (const Received& r : in) {
            if (r.id == ptm::Cmd_PropsSyncClient) {
                const auto& sync = r.As<ptm::PropsSyncClient>();
                Propertys record;
                // An update may leave State out. 99 is none of the states the tests expect, so if
                // it survives decoding, the update carried no State and is skipped.
                record.State = 99;
                record.UpdateData(sync.num(), Bytes(sync.data()));
                if (sync.entityid() == entity && record.State != 99) {
                    out.push_back(record.State);
                }
            }
        }
        return out;
    }

    // Adds one entry for each update of the entity, with no marker for an absent State as in
    // PawnStates.
    static std::vector<std::int32_t> BlockStates(const std::vector<Received>& in,
                                                 std::uint64_t entity) {
        std::vector<std::int32_t> out;
        for (const Received& r : in) {
            if (r.id == ptm::Cmd_PropsSyncClient &&
                r.As<ptm::PropsSyncClient>().entityid() == entity) {
                const auto& sync = r.As<ptm::PropsSyncClient>();
                BlockProperty record;
                record.UpdateData(sync.num(), Bytes(sync.data()));
                out.push_back(record.State);
            }
        }
        return out;
    }

    // Entered entities of one type, in arrival order.
    static std::vector<ptm::EnterAOI> Entered(const std::vector<Received>& in, const char* type) {
        std::vector<ptm::EnterAOI> out;
        for (const Received& r : in) {
            if (r.id == ptm::Cmd_EntityAOIS) {
                for (const AoiEntry& e : ReadAoiRecords(r.As<ptm::EntityAOIS>())) {
                    if (e.enter && e.entity.entitytype() == type) {
                        out.push_back(e.entity);
                    }
                }
            }
        }
        return out;
    }

    static std::vector<ptm::UseSkillResp> SkillAnswers(const std::vector<Received>& in) {
        std::vector<ptm::UseSkillResp> out;
        for (const Received& r : in) {
            if (r.id == ptm::Cmd_UseSkillResp) {
                out.push_back(r.As<ptm::UseSkillResp>());
            }
        }
        return out;
    }

    static std::vector<std::uint64_t> Left(const std::vector<Received>& in) {
        std::vector<std::uint64_t> out;
        for (const auto& [enter, id] : AoiOf(in)) {
            if (!enter) {
                out.push_back(id);
            }
        }
        return out;
    }

    // Drops a bomb and returns its id as the dropper saw it enter.
    std::optional<std::uint64_t> Drop(Client& c) {
        // Throws away earlier messages, so a bomb that entered before this request is not taken
        // for the new one.
        c.link.Take();
        Send(c, ptm::Cmd_DropBoomReq, ptm::DropBoomReq());
        const std::vector<ptm::EnterAOI> bombs = Entered(c.link.Take(), "BombEntity");
        // A refused drop shows no bomb entering, which callers see as an empty optional.
        if (bombs.size() != 1) {
            return std::nullopt;
        }
        return bombs[0].entityid();
    }

    // Throws std::out_of_range for a cell where EnterTwo learned no block.
    std::uint64_t BlockAt(Cell cell) { return blocks_.at(CellKey(cell)); }

    // Cell (1, 2) becomes 1002. Keys stay distinct while Y is within 0 to 999, ample for a 16 by
    // 16 map.
    static std::int64_t CellKey(Cell cell) { return cell.X * 1000 + cell.Y; }

    // A enters first and learns every block; B second.
    void EnterTwo() {
        // The pointer is kept while more clients are added, so it relies on clients not moving in
        // memory.
        a_ = &Enter("device-a");
        for (const ptm::EnterAOI& block : Entered(a_->entered, "BlockEntity")) {
            blocks_[CellKey(CellRules::CellOf(block.pos().x(), block.pos().z()))] =
                block.entityid();
        }
        b_ = &Enter("device-b");
        a_->link.Take();
        b_->link.Take();
    }

    // Null until EnterTwo; the fixture does not own these through the pointers.
    Client* a_ = nullptr;
    Client* b_ = nullptr;
    std::map<std::int64_t, std::uint64_t> blocks_;
};

}  // namespace gameplay_fixture
