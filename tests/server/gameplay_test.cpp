/*
 * Runs a small game world on a simulated clock and checks, from the messages clients receive, how
 * blocks, bombs, freezing, death, props, skills and bots behave. GameplayTest builds the world
 * from kMap and kRoles; its helpers send requests through a client and decode what that client's
 * link collected. A test usually calls EnterTwo, walks the pawns into place, empties the links
 * with Take, acts, moves now_ and then compares what arrived. The order matters: messages left
 * over from the setup would otherwise be counted as results. Derived fixtures add a prepared scene
 * or a table of cases.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <vector>

#include "game/world/properties/block_property.h"
#include "game/world/properties/boom_property.h"
#include "game/world/properties/prop_property.h"
#include "game/world/properties/propertys.h"
#include "ptm/game.pb.h"
#include "tests/server/world_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using namespace world_fixture;

// One area-of-interest cell, so everyone sees everything. Around spawn A (2, 2): a
// destructible block west of it, an indestructible one south, another three cells north.
constexpr const char* kMap = R"([{"Id":1,"Width":16,"Height":16,
    "SpawnPoint":[{"X":2,"Y":2},{"X":4,"Y":2},{"X":10,"Y":10}],
    "BlockItem":[{"X":1,"Y":2,"Type":1},{"X":2,"Y":1,"Type":0},{"X":2,"Y":5,"Type":0}]}])";
// Role 1 is at its maxima already and has no skill; the others have room and skills.
constexpr const char* kRoles = R"([
    {"Id":1,"BaseSpeed":4,"BasePower":1,"BaseCount":1,"MaxSpeed":4,"MaxPower":1,"MaxCount":1},
    {"Id":2,"BaseSpeed":4,"BasePower":1,"BaseCount":1,"MaxSpeed":5,"MaxPower":3,"MaxCount":3},
    {"Id":3,"BaseSpeed":4,"BasePower":1,"BaseCount":1,"MaxSpeed":5,"MaxPower":3,"MaxCount":3},
    {"Id":4,"BaseSpeed":4,"BasePower":1,"BaseCount":1,"MaxSpeed":5,"MaxPower":3,"MaxCount":3},
    {"Id":5,"BaseSpeed":4,"BasePower":1,"BaseCount":1,"MaxSpeed":5,"MaxPower":3,"MaxCount":3}])";

// Must name the cell of the Type 1 block in kMap, since the blast and bot tests look the block up
// by it.
constexpr Cell kDestructible{1, 2};

// The result points into the caller's string, so the message that holds the data must outlive the
// decoding.
std::span<const std::uint8_t> Bytes(const std::string& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

class GameplayTest : public WorldFixture {
protected:
    GameplayTest() : WorldFixture(kMap, kRoles) {
        WorldSettings settings;
        settings.dev = true;
        // With no drops, a destroyed block leaves no prop behind, and the tests that compare exact
        // lists of entities stay predictable.
        settings.propDropChance = 0;
        Build(settings);
    }

    // Used with 1.0 by the prop tests, so that destroying the block is certain to yield a prop. It
    // has to come before EnterTwo, because clients join the world that exists at that moment.
    void Rebuild(double propDropChance) {
        WorldSettings settings;
        settings.dev = true;
        settings.propDropChance = propDropChance;
        Build(settings);
    }

    // A long step is still one tick: Advance(20 s) calls Tick once, not once per frame. Tests that
    // need the frames in between, such as the bot tests, call it in a loop.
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
        // Only the presence of the use point matters here; its coordinates stay at their defaults.
        req.mutable_usepoint();
        req.mutable_direction()->set_y(yaw);
        Send(c, ptm::Cmd_UseSkillReq, req);
    }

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
                // Marks "no State in this update". The states seen in these tests are 0 for
                // normal, 1 for frozen and 2 for dead.
                record.State = 99;
                record.UpdateData(sync.num(), Bytes(sync.data()));
                if (sync.entityid() == entity && record.State != 99) {
                    out.push_back(record.State);
                }
            }
        }
        return out;
    }

    // For a block, State 0 means standing and 1 destroyed. The result is empty if the entity had
    // no update, which is how tests check that a block was left alone.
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
                // One message can carry several records, entering and leaving mixed, so each
                // record is examined.
                for (const AoiEntry& e : ReadAoiRecords(r.As<ptm::EntityAOIS>())) {
                    if (e.enter && e.entity.entitytype() == type) {
                        out.push_back(e.entity);
                    }
                }
            }
        }
        return out;
    }

    // Ids of any entity type, in the order in which they left; the chain reaction test relies on
    // that order.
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
        c.link.Take();
        Send(c, ptm::Cmd_DropBoomReq, ptm::DropBoomReq());
        const std::vector<ptm::EnterAOI> bombs = Entered(c.link.Take(), "BombEntity");
        // Anything but exactly one new bomb gives an empty optional, so a refusal can be tested as
        // false.
        if (bombs.size() != 1) {
            return std::nullopt;
        }
        return bombs[0].entityid();
    }

    std::uint64_t BlockAt(Cell cell) { return blocks_.at(CellKey(cell)); }

    // X is scaled by 1000 so that (1, 2) and (2, 1) get different keys, 1002 and 2001.
    static std::int64_t CellKey(Cell cell) { return cell.X * 1000 + cell.Y; }

    // A enters first and learns every block; B second.
    void EnterTwo() {
        a_ = &Enter("device-a");
        // Must run before B enters: blocks come from A's entry messages, and BlockAt depends on
        // this table.
        for (const ptm::EnterAOI& block : Entered(a_->entered, "BlockEntity")) {
            blocks_[CellKey(CellRules::CellOf(block.pos().x(), block.pos().z()))] =
                block.entityid();
        }
        b_ = &Enter("device-b");
        // Drops the messages about entering, so tests start with empty links.
        a_->link.Take();
        b_->link.Take();
    }

    Client* a_ = nullptr;
    Client* b_ = nullptr;
    std::map<std::int64_t, std::uint64_t> blocks_;
};

// --- blocks and bombs -----------------------------------------------------------------------

TEST_F(GameplayTest, EnteringShowsEveryBlockAsTheClientDecodesIt) {
    Client& a = Enter("device-a");
    const std::vector<ptm::EnterAOI> blocks = Entered(a.entered, "BlockEntity");
    ASSERT_EQ(blocks.size(), 3u);
    std::map<std::pair<int, int>, std::int32_t> types;
    for (const ptm::EnterAOI& block : blocks) {
        BlockProperty record;
        // A value no block should have. The check for 0 below then proves that the entry record
        // really carried State, rather than leaving a default in place.
        record.State = 9;
        record.UpdateData(block.propnum(), Bytes(block.properties()));
        EXPECT_EQ(record.State, 0);
        const Cell cell = CellRules::CellOf(block.pos().x(), block.pos().z());
        EXPECT_FLOAT_EQ(block.pos().x(), CellRules::CentreX(cell));
        types[{cell.X, cell.Y}] = record.BlockType;
    }
    // The same three blocks as in kMap, keyed by cell, with the BlockType that a client decodes.
    const std::map<std::pair<int, int>, std::int32_t> expected{
        {{1, 2}, 1}, {{2, 1}, 0}, {{2, 5}, 0}};
    EXPECT_EQ(types, expected);
}

TEST_F(GameplayTest, ABombCarriesPowerAndOwnerAndIsLimitedByCount) {
    EnterTwo();
    const auto bomb = Drop(*a_);
    ASSERT_TRUE(bomb);
    const std::vector<ptm::EnterAOI> seen = Entered(b_->link.Take(), "BombEntity");
    ASSERT_EQ(seen.size(), 1u);
    // Decoded from what B received, so this checks what an onlooker learns and not just the
    // dropper. A stands on spawn cell (2, 2), whose centre is (2.5, 2.5).
    BoomProperty record;
    record.UpdateData(seen[0].propnum(), Bytes(seen[0].properties()));
    EXPECT_EQ(record.Power, 1);
    EXPECT_EQ(record.Owner, a_->entity);
    EXPECT_FLOAT_EQ(seen[0].pos().x(), 2.5f);
    EXPECT_FLOAT_EQ(seen[0].pos().z(), 2.5f);

    // Cell (2, 3) holds no bomb, so the refusal that follows comes from the count limit and not
    // from an occupied cell.
    Walk(*a_, 2.5f, 3.5f);
    EXPECT_FALSE(Drop(*a_)) << "count is 1";
    // With power 1 the blast reaches (2, 3); A has to stand one cell further off to stay unfrozen
    // and drop again.
    Walk(*a_, 2.5f, 4.5f);
    Advance(std::chrono::milliseconds(2500));
    // The bomb is the sole entity to leave. The destroyed block stays in view and changes its
    // State instead.
    EXPECT_EQ(Left(a_->link.Take()), std::vector<std::uint64_t>{*bomb});
    EXPECT_TRUE(Drop(*a_)) << "the exploded bomb no longer counts";
}

TEST_F(GameplayTest, TwoBombsOnOneCellAreRefused) {
    EnterTwo();
    ASSERT_TRUE(Drop(*a_));
    // B has no bomb of its own out, so its count would allow one; the occupied cell is what
    // refuses it.
    Walk(*b_, 2.5f, 2.5f);
    EXPECT_FALSE(Drop(*b_));
}

// A bomb at (2, 2) with power 1 covers one cell each way: (1, 2) holds the destructible block, (2,
// 1) the indestructible one, (3, 2) holds B, and (2, 3) is empty.
TEST_F(GameplayTest, TheBlastDestroysTheFirstDestructibleBlockAndFreezesPawnsInReach) {
    EnterTwo();
    Walk(*b_, 3.5f, 2.5f);  // in the +x arm
    ASSERT_TRUE(Drop(*a_));
    Walk(*a_, 2.5f, 4.5f);  // out of the +z arm, which ends at (2, 3)
    a_->link.Take();
    b_->link.Take();
    Advance(std::chrono::milliseconds(2500));
    // Both clients must be told the same: the block destroyed, B frozen, and nothing about A.
    for (Client* c : {a_, b_}) {
        const std::vector<Received> in = c->link.Take();
        EXPECT_EQ(BlockStates(in, BlockAt(kDestructible)), std::vector<std::int32_t>{1});
        EXPECT_TRUE(BlockStates(in, BlockAt({2, 1})).empty()) << "indestructible";
        EXPECT_EQ(PawnStates(in, b_->entity), std::vector<std::uint32_t>{1});
        EXPECT_TRUE(PawnStates(in, a_->entity).empty());
    }
}

TEST_F(GameplayTest, ABlastReachingAnotherBombSetsItOffAtOnce) {
    EnterTwo();
    // The first bomb lies at (3, 2), one cell east of A on (2, 2), so its arm of length 1 reaches
    // the cell where A drops the second.
    Walk(*b_, 3.5f, 2.5f);
    const auto first = Drop(*b_);
    ASSERT_TRUE(first);
    Walk(*b_, 4.5f, 4.5f);
    Advance(std::chrono::seconds(1));
    const auto second = Drop(*a_);
    ASSERT_TRUE(second);
    Walk(*a_, 2.5f, 4.5f);
    a_->link.Take();
    // The first bomb is now about 2.5 seconds old and due, while the second is only about 1.5. The
    // second can leave in this tick only because the first set it off, which also fixes the order
    // expected below.
    Advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(Left(a_->link.Take()), (std::vector<std::uint64_t>{*first, *second}));
}

TEST_F(GameplayTest, ADestroyedBlockStandsAgainOnlyWhenItsCellIsFree) {
    EnterTwo();
    ASSERT_TRUE(Drop(*a_));
    Walk(*a_, 2.5f, 4.5f);
    Walk(*b_, 4.5f, 4.5f);
    Advance(std::chrono::milliseconds(2500));
    Walk(*b_, 4.5f, 2.5f);
    Walk(*b_, 1.5f, 2.5f);  // onto the destroyed block's cell
    a_->link.Take();
    // Long enough for the block to be due again, yet B on its cell holds it back, so no update
    // goes out.
    Advance(std::chrono::seconds(20));
    EXPECT_TRUE(BlockStates(a_->link.Take(), BlockAt(kDestructible)).empty());
    Walk(*b_, 3.5f, 2.5f);
    // The return is postponed, not dropped: the next tick after B has stepped off puts the block
    // back, with State 0.
    Advance(std::chrono::milliseconds(50));
    EXPECT_EQ(BlockStates(a_->link.Take(), BlockAt(kDestructible)), std::vector<std::int32_t>{0});
}

// --- freezing, touching, death, relive -----------------------------------------------------

class FrozenB : public GameplayTest {
protected:
    // B stands frozen next to the blast's centre; A walked clear of it.
    void SetUp() override {
        // B waits at (3, 2), inside the +x arm. A drops at (2, 2) and leaves for (2, 4), beyond
        // the +z arm. A fatal failure in here keeps the test body from running.
        EnterTwo();
        Walk(*b_, 3.5f, 2.5f);
        ASSERT_TRUE(Drop(*a_));
        Walk(*a_, 2.5f, 4.5f);
        Advance(std::chrono::milliseconds(2500));
        // Comes back close enough to touch B, which is diagonally next to it: (2.5, 3.5) against
        // (3.5, 2.5).
        Walk(*a_, 2.5f, 3.5f);
        // Removes the freeze updates, so a test sees only changes made after the scene was set.
        a_->link.Take();
        b_->link.Take();
    }

    void Touch(Client& from, Client& target) {
        Request<ptm::TouchShieldReq>(from, ptm::Cmd_TouchShieldReq,
                                     &ptm::TouchShieldReq::set_targetentityid, target.entity);
    }
};

TEST_F(FrozenB, ThawsAfterTheDelayUntouched) {
    // A's walk after the blast took well under half a second.
    Advance(std::chrono::milliseconds(4500));
    EXPECT_TRUE(PawnStates(b_->link.Take(), b_->entity).empty());
    // The thaw falls between the two checks: nothing yet about 4.5 seconds after the blast, and
    // State 0 after one second more.
    Advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(PawnStates(b_->link.Take(), b_->entity), std::vector<std::uint32_t>{0});
    EXPECT_EQ(PawnStates(a_->link.Take(), b_->entity), std::vector<std::uint32_t>{0});
}

TEST_F(FrozenB, ATouchKillsScoresAndTheDeadReliveOnASpawnPoint) {
    // Touching a frozen pawn kills it, which both clients see as State 2.
    Touch(*a_, *b_);
    EXPECT_EQ(PawnStates(a_->link.Take(), b_->entity), std::vector<std::uint32_t>{2});
    EXPECT_EQ(PawnStates(b_->link.Take(), b_->entity), std::vector<std::uint32_t>{2});
    // A was the first device to enter, so its record is the one with UID 1.
    EXPECT_EQ(store_->Get(1)->Score, 1u);
    // Well past the thaw delay, so a thaw still pending for B would show up here.
    Advance(std::chrono::seconds(10));
    EXPECT_TRUE(PawnStates(b_->link.Take(), b_->entity).empty()) << "the dead do not thaw";

    Send(*b_, ptm::Cmd_ReliveReq, ptm::ReliveReq());
    for (Client* c : {a_, b_}) {
        const std::vector<Received> in = c->link.Take();
        ASSERT_EQ(CountOf(in, ptm::Cmd_ReliveResp), 1);
        // The iterator can be used without a check against end, because the assertion above
        // guarantees one such message.
        const auto& relive = std::find_if(in.begin(), in.end(), [](const Received& r) {
                                 return r.id == ptm::Cmd_ReliveResp;
                             })->As<ptm::ReliveResp>();
        EXPECT_EQ(relive.entityid(), b_->entity);
        EXPECT_EQ(relive.roleid(), 1u);
        // Any spawn point may be chosen, so the test checks that x lies on a cell centre: 2.5, 4.5
        // and 10.5 all leave 0.5.
        EXPECT_FLOAT_EQ(relive.newpos().x() - std::floor(relive.newpos().x()), 0.5f);
        EXPECT_EQ(PawnStates(in, b_->entity), std::vector<std::uint32_t>{0});
    }
    // B is alive again, so a second request must go unanswered.
    Send(*b_, ptm::Cmd_ReliveReq, ptm::ReliveReq());
    EXPECT_EQ(CountOf(b_->link.Take(), ptm::Cmd_ReliveResp), 0) << "only the dead relive";
}

TEST_F(FrozenB, TouchesThatCannotKill) {
    // A touches itself, then B from too far, then an id that no entity has. One look at A's link
    // afterwards covers B's state for all three.
    Touch(*a_, *a_);
    Walk(*a_, 2.5f, 6.5f);
    Touch(*a_, *b_);  // too far
    Request<ptm::TouchShieldReq>(*a_, ptm::Cmd_TouchShieldReq,
                                 &ptm::TouchShieldReq::set_targetentityid, 9999);
    EXPECT_TRUE(PawnStates(a_->link.Take(), b_->entity).empty());
    Touch(*b_, *a_);  // a frozen pawn touches no one, and A is not frozen
    EXPECT_TRUE(PawnStates(b_->link.Take(), a_->entity).empty());
    EXPECT_EQ(store_->Get(1)->Score, 0u);
    // A touch that has no effect is ignored; it does not cost the client its connection.
    EXPECT_TRUE(a_->link.closed.empty());
}

// --- props ----------------------------------------------------------------------------------

struct PropCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* label;
    std::uint64_t role;
    // Whether the role still has room below its maxima, so that the prop raises a field.
    bool rises;
};

// GoogleTest finds this through the argument's namespace and prints the label instead of raw bytes
// when a case fails.
void PrintTo(const PropCase& c, std::ostream* os) {
    *os << c.label;
}

class PropTaking : public GameplayTest, public testing::WithParamInterface<PropCase> {};

TEST_P(PropTaking, RaisesItsFieldUpToTheRolesMaximumAndLeaves) {
    // Certain drops, and before EnterTwo, so both clients join the rebuilt world.
    Rebuild(1.0);
    EnterTwo();
    SetRole(*a_, GetParam().role);
    ASSERT_TRUE(Drop(*a_));
    Walk(*a_, 2.5f, 4.5f);
    Advance(std::chrono::milliseconds(2500));
    const std::vector<ptm::EnterAOI> props = Entered(b_->link.Take(), "PropEntity");
    ASSERT_EQ(props.size(), 1u);
    PropProperty record;
    record.UpdateData(props[0].propnum(), Bytes(props[0].properties()));
    // The kind of prop is not fixed, so the test accepts 1 to 3 and works out the expected field
    // from what was dropped: 1 raises Speed, 2 Power and 3 Count.
    ASSERT_GE(record.PropType, 1);
    ASSERT_LE(record.PropType, 3);

    Walk(*a_, 2.5f, 2.5f);
    // Onto the cell of the destroyed block, where the prop lies. It can be reached now that the
    // block is gone.
    Walk(*a_, 1.5f, 2.5f);
    a_->link.Take();
    Request<ptm::TakePropReq>(*a_, ptm::Cmd_TakePropReq, &ptm::TakePropReq::set_propentityid,
                              props[0].entityid());
    const std::vector<Received> in = a_->link.Take();
    EXPECT_EQ(Left(in), std::vector<std::uint64_t>{props[0].entityid()});
    std::map<std::string, std::string> changed;
    for (const Received& r : in) {
        if (r.id == ptm::Cmd_PropsSyncClient) {
            const auto& sync = r.As<ptm::PropsSyncClient>();
            // Gathers the fields of all updates in one map; merge keeps the first value if a field
            // comes twice.
            changed.merge(ReadPawnProperties(sync.num(), sync.data()));
        }
    }
    const char* field = record.PropType == 1 ? "Speed" : record.PropType == 2 ? "Power" : "Count";
    // Speed goes from 4 to 4.5, which std::to_string writes as "4.500000"; Power and Count go from
    // 1 to 2. Role 2 has maxima of 5, 3 and 3, so each of them fits.
    const std::string raised = record.PropType == 1 ? std::to_string(4.5f) : "2";
    if (GetParam().rises) {
        // Comparing the whole map also proves that no other field was sent.
        EXPECT_EQ(changed, (std::map<std::string, std::string>{{field, raised}}));
    } else {
        // Role 1 is already at its maxima: the prop still disappears, but no property changes.
        EXPECT_TRUE(changed.empty());
    }
    EXPECT_EQ(Left(b_->link.Take()), std::vector<std::uint64_t>{props[0].entityid()});
    Request<ptm::TakePropReq>(*b_, ptm::Cmd_TakePropReq, &ptm::TakePropReq::set_propentityid,
                              props[0].entityid());
    EXPECT_TRUE(Left(b_->link.Take()).empty()) << "a prop is taken once";
}

INSTANTIATE_TEST_SUITE_P(Cases, PropTaking,
                         testing::Values(PropCase{"below_the_maximum", 2, true},
                                         PropCase{"at_the_maximum", 1, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(GameplayTest, APropOutOfReachStays) {
    Rebuild(1.0);
    EnterTwo();
    ASSERT_TRUE(Drop(*a_));
    Walk(*a_, 2.5f, 4.5f);
    Advance(std::chrono::milliseconds(2500));
    const std::vector<ptm::EnterAOI> props = Entered(a_->link.Take(), "PropEntity");
    ASSERT_EQ(props.size(), 1u);
    // A stands at (2.5, 4.5), about 2.2 away from the centre of the destroyed block's cell at
    // (1.5, 2.5). That is out of reach, so the prop must not leave.
    Request<ptm::TakePropReq>(*a_, ptm::Cmd_TakePropReq, &ptm::TakePropReq::set_propentityid,
                              props[0].entityid());
    EXPECT_TRUE(Left(a_->link.Take()).empty());
}

// --- skills ---------------------------------------------------------------------------------

std::vector<ptm::UseSkillResp> Skills(const std::vector<Received>& in) {
    std::vector<ptm::UseSkillResp> out;
    for (const Received& r : in) {
        if (r.id == ptm::Cmd_UseSkillResp) {
            out.push_back(r.As<ptm::UseSkillResp>());
        }
    }
    return out;
}

TEST_F(GameplayTest, ASkillWaitsFifteenSecondsAndReachesEveryoneWhoSees) {
    EnterTwo();
    SetRole(*a_, 2);
    // Changing the role may cause messages of its own, which are not part of the check.
    a_->link.Take();
    b_->link.Take();
    UseSkill(*a_, 0);
    EXPECT_EQ(Skills(a_->link.Take()).size(), 1u);
    const std::vector<ptm::UseSkillResp> seen = Skills(b_->link.Take());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].spellerentityid(), a_->entity);
    // Moves the clock without a tick: the cooldown is judged by the time of the request.
    now_ += std::chrono::milliseconds(14900);
    UseSkill(*a_, 0);
    EXPECT_TRUE(Skills(a_->link.Take()).empty());
    // Now exactly 15 seconds since the first use, which is enough. It also shows that the refused
    // attempt at 14.9 seconds did not restart the wait.
    now_ += std::chrono::milliseconds(100);
    UseSkill(*a_, 0);
    EXPECT_EQ(Skills(a_->link.Take()).size(), 1u);
}

TEST_F(GameplayTest, ARoleWithoutASkillGetsNoAnswer) {
    EnterTwo();
    // New pawns have role 1, which has no skill. The request is ignored and the connection stays
    // open.
    UseSkill(*a_, 0);
    EXPECT_TRUE(Skills(a_->link.Take()).empty());
    EXPECT_TRUE(a_->link.closed.empty());
}

TEST_F(GameplayTest, RepeatedRefusalsAreLoggedOncePerBurst) {
    EnterTwo();
    SetRole(*a_, 2);
    LogCapture log;
    // Accepted, and starts the cooldown; the 50 that follow come at the same instant and are
    // refused.
    UseSkill(*a_, 0);
    for (int i = 0; i < 50; ++i) {
        UseSkill(*a_, 0);
    }
    // Counts over everything logged so far, so the later result of 2 means one line for each
    // burst.
    const auto refusals = [&log] {
        const auto lines = log.Lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("skill refused, still cooling down") != std::string::npos;
        });
    };
    EXPECT_EQ(refusals(), 1);
    now_ += std::chrono::seconds(15);
    UseSkill(*a_, 0);  // accepted: the next refusal is news again
    UseSkill(*a_, 0);
    EXPECT_EQ(refusals(), 2);
}

TEST_F(GameplayTest, TheHatFreezesTheNearestOtherPawn) {
    EnterTwo();
    SetRole(*a_, 3);
    a_->link.Take();
    UseSkill(*a_, 0);
    // One batch serves both checks, since the skill answer and the freeze update arrive together
    // and a second Take would no longer find them.
    const std::vector<Received> in = b_->link.Take();
    const std::vector<ptm::UseSkillResp> seen = Skills(in);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].targetentityid(), b_->entity);
    EXPECT_EQ(PawnStates(in, b_->entity), std::vector<std::uint32_t>{1});
}

struct TeleportCase {
    const char* label;
    // Degrees: 0 is +z, 90 is +x, 180 is -z and 270 is -x.
    float yaw;
    // The expected landing point, a cell centre.
    float x;
    float z;
};

void PrintTo(const TeleportCase& c, std::ostream* os) {
    *os << c.label;
}

class Teleport : public GameplayTest, public testing::WithParamInterface<TeleportCase> {};

TEST_P(Teleport, GoesToTheFarthestFreeCellWithinThree) {
    EnterTwo();
    SetRole(*a_, 4);
    a_->link.Take();
    UseSkill(*a_, GetParam().yaw);
    const std::vector<ptm::UseSkillResp> seen = Skills(b_->link.Take());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0].targetpos().x(), GetParam().x);
    EXPECT_FLOAT_EQ(seen[0].targetpos().z(), GetParam().z);
}

// A starts in cell (2, 2). East, three cells on, is (5, 2), and B at (4, 2) does not stop it.
// North, (2, 5) is a block, so (2, 4) is taken. South, (2, 1) is a block and (2, -1) is off the
// map, which leaves (2, 0). West, the block at (1, 2) is passed and (0, 2) is the last cell on the
// map.
INSTANTIATE_TEST_SUITE_P(
    Cases, Teleport,
    testing::Values(TeleportCase{"east_open", 90, 5.5f, 2.5f},
                    TeleportCase{"north_wall_at_three", 0, 2.5f, 4.5f},
                    TeleportCase{"south_over_the_wall_not_off_the_map", 180, 2.5f, 0.5f},
                    TeleportCase{"west_past_a_standing_block", 270, 0.5f, 2.5f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(GameplayTest, DartsLetTheThrowerDetonateABombOnTheirLineOnly) {
    EnterTwo();
    SetRole(*a_, 5);
    SetRole(*b_, 5);
    Walk(*b_, 5.5f, 2.5f);
    // The bomb lies at (5, 2), in the same row as A at (2, 2) and therefore due east of it.
    const auto onLine = Drop(*b_);
    ASSERT_TRUE(onLine);
    // Asks for the detonation and returns what left the caller's view: the bomb if it was allowed,
    // nothing if not.
    const auto detonate = [&](Client& c, std::uint64_t bomb) {
        Request<ptm::DetonateBoomReq>(c, ptm::Cmd_DetonateBoomReq,
                                      &ptm::DetonateBoomReq::set_boomentityid, bomb);
        return Left(c.link.Take());
    };
    EXPECT_TRUE(detonate(*a_, *onLine).empty()) << "no darts thrown";
    UseSkill(*a_, 0);  // north: the bomb lies east
    EXPECT_TRUE(detonate(*a_, *onLine).empty());
    // Ends A's cooldown without running a tick. With Advance, the bomb's own fuse would set it off
    // before the second throw.
    now_ += std::chrono::seconds(15);
    UseSkill(*a_, 90);
    const std::vector<ptm::UseSkillResp> seen = Skills(a_->link.Take());
    ASSERT_EQ(seen.size(), 1u);
    // The answer carries the thrower's position and yaw, the line on which the bomb has to lie.
    EXPECT_FLOAT_EQ(seen[0].targetpos().x(), 2.5f);
    EXPECT_FLOAT_EQ(seen[0].direction().y(), 90);
    EXPECT_EQ(detonate(*a_, *onLine), std::vector<std::uint64_t>{*onLine});
}

}  // namespace

// --- bots -----------------------------------------------------------------------------------

TEST_F(GameplayTest, BotsWalkAndBombTheBlocksBesideThem) {
    // Replaces the world from the constructor with one that has two bots. EnterTwo is not used, so
    // blocks_ stays empty here.
    WorldSettings settings;
    settings.bots = 2;
    Build(settings);
    Client& watcher = Enter("device-a");
    std::set<std::uint64_t> bots;
    for (const ptm::EnterAOI& pawn : Entered(watcher.entered, "Player")) {
        bots.insert(pawn.entityid());
    }
    ASSERT_EQ(bots.size(), 2u);
    std::vector<Received> seen;
    // 1200 ticks of 50 milliseconds make one minute. Bots need the separate ticks to act, so one
    // long step would not do.
    for (int tick = 0; tick < 20 * 60; ++tick) {
        Advance(std::chrono::milliseconds(50));
        std::vector<Received> in = watcher.link.Take();
        // Take empties the link on each round, so the messages are collected for the checks after
        // the loop.
        seen.insert(seen.end(), in.begin(), in.end());
    }
    std::set<std::uint64_t> moved;
    for (const Received& r : seen) {
        if (r.id == ptm::Cmd_MoveUpdate) {
            moved.insert(r.As<ptm::MoveUpdate>().entityid());
        }
    }
    // Equal sets mean that both bots moved and that no other pawn did.
    EXPECT_EQ(moved, bots);
    std::set<std::uint64_t> owners;
    for (const ptm::EnterAOI& bomb : Entered(seen, "BombEntity")) {
        BoomProperty record;
        record.UpdateData(bomb.propnum(), Bytes(bomb.properties()));
        owners.insert(record.Owner);
    }
    // It is enough that one bot dropped a bomb, but no bomb may belong to anyone else.
    // std::includes needs sorted ranges, which std::set provides.
    EXPECT_FALSE(owners.empty());
    EXPECT_TRUE(std::includes(bots.begin(), bots.end(), owners.begin(), owners.end()));
    std::uint64_t destructible = 0;
    for (const ptm::EnterAOI& block : Entered(watcher.entered, "BlockEntity")) {
        if (CellRules::CellOf(block.pos().x(), block.pos().z()) == kDestructible) {
            destructible = block.entityid();
        }
    }
    const std::vector<std::int32_t> states = BlockStates(seen, destructible);
    ASSERT_FALSE(states.empty());
    // The block may stand again within the minute, so only the first change is certain: it was
    // destroyed.
    EXPECT_EQ(states.front(), 1);
}

TEST_F(GameplayTest, AKilledBotRelivesAfterAFewSeconds) {
    WorldSettings settings;
    settings.bots = 1;
    settings.dev = true;
    Build(settings);
    Client& a = Enter("device-a");
    // Role 3's hat freezes the nearest other pawn, and the bot is the only one there is. This
    // gives the test a frozen target without a bomb.
    SetRole(a, 3);
    a.link.Take();
    UseSkill(a, 0);
    const std::vector<ptm::UseSkillResp> hat = Skills(a.link.Take());
    ASSERT_EQ(hat.size(), 1u);
    const std::uint64_t bot = hat[0].targetentityid();
    // A target of 0 would mean that the hat found no one.
    ASSERT_NE(bot, 0u);
    Request<ptm::TouchShieldReq>(a, ptm::Cmd_TouchShieldReq,
                                 &ptm::TouchShieldReq::set_targetentityid, bot);
    EXPECT_EQ(PawnStates(a.link.Take(), bot), std::vector<std::uint32_t>{2});
    std::vector<Received> seen;
    // 80 ticks of 50 milliseconds cover 4 seconds. The test sends no relive request; the bot has
    // to come back by itself, exactly once.
    for (int tick = 0; tick < 80; ++tick) {
        Advance(std::chrono::milliseconds(50));
        std::vector<Received> in = a.link.Take();
        seen.insert(seen.end(), in.begin(), in.end());
    }
    EXPECT_EQ(CountOf(seen, ptm::Cmd_ReliveResp), 1);
    const std::vector<std::uint32_t> states = PawnStates(seen, bot);
    ASSERT_FALSE(states.empty());
    // The first state after its death must be 0, alive and not frozen.
    EXPECT_EQ(states.front(), 0u);
}
