/*
 * Blows up a block, finds the prop it leaves in the watcher's messages and has a player ask for
 * it. Taking the prop must raise one property unless the role is already at its maximum, and must
 * remove the prop from both players' views. The blast has to be over before the prop can be read,
 * so each test drops a bomb, walks clear and advances the clock first.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <vector>

#include "tests/server/gameplay_fixture.h"
#include "tests/support/case_table.h"
#include "tests/support/log_capture.h"

namespace {

using namespace gameplay_fixture;

// Props left by fallen blocks and what taking one raises.
class PropsTest : public GameplayTest {};

// --- props ----------------------------------------------------------------------------------

struct PropCase {
    const char* label;
    std::uint64_t role;
    bool rises;
};

using PropTaking = CaseTable<PropsTest, PropCase>;

TEST_P(PropTaking, RaisesItsFieldUpToTheRolesMaximumAndLeaves) {
    Rebuild(1.0);
    EnterTwo();
    SetRole(*a_, GetParam().role);
    ASSERT_TRUE(Drop(*a_));
    Walk(*a_, 2.5f, 4.5f);
    Advance(std::chrono::milliseconds(2500));
    const std::vector<ptm::EnterAOI> props = Entered(b_->link.Take(), "PropEntity");
    ASSERT_EQ(props.size(), 1u);
    PropProperty record;
    // The prop may be of any of three types, so the expected field and value are worked out from
    // the record that was sent.
    record.UpdateData(props[0].propnum(), Bytes(props[0].properties()));
    ASSERT_GE(record.PropType, 1);
    ASSERT_LE(record.PropType, 3);

    // A returns down its own column and then turns west to (1.5, 2.5), which brings it within
    // reach of the prop.
    Walk(*a_, 2.5f, 2.5f);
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
            changed.merge(ReadPawnProperties(sync.num(), sync.data()));
        }
    }
    const char* field = record.PropType == 1 ? "Speed" : record.PropType == 2 ? "Power" : "Count";
    // A float property travels as text, here "4.500000", while the other two are whole numbers.
    const std::string raised = record.PropType == 1 ? std::to_string(4.5f) : "2";
    if (GetParam().rises) {
        // The whole map is compared, so no other property may change.
        EXPECT_EQ(changed, (std::map<std::string, std::string>{{field, raised}}));
    } else {
        EXPECT_TRUE(changed.empty());
    }
    // The prop leaves B's view too, even when it raised nothing for A.
    EXPECT_EQ(Left(b_->link.Take()), std::vector<std::uint64_t>{props[0].entityid()});
    Request<ptm::TakePropReq>(*b_, ptm::Cmd_TakePropReq, &ptm::TakePropReq::set_propentityid,
                              props[0].entityid());
    EXPECT_TRUE(Left(b_->link.Take()).empty()) << "a prop is taken once";
}

INSTANTIATE_TEST_SUITE_P(Cases, PropTaking,
                         testing::Values(PropCase{"below_the_maximum", 2, true},
                                         PropCase{"at_the_maximum", 1, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A asks from (2.5, 4.5), where it waited out the blast, without walking back to the prop.
TEST_F(PropsTest, APropOutOfReachStays) {
    Rebuild(1.0);
    EnterTwo();
    ASSERT_TRUE(Drop(*a_));
    Walk(*a_, 2.5f, 4.5f);
    Advance(std::chrono::milliseconds(2500));
    const std::vector<ptm::EnterAOI> props = Entered(a_->link.Take(), "PropEntity");
    ASSERT_EQ(props.size(), 1u);
    Request<ptm::TakePropReq>(*a_, ptm::Cmd_TakePropReq, &ptm::TakePropReq::set_propentityid,
                              props[0].entityid());
    EXPECT_TRUE(Left(a_->link.Take()).empty());
}

}  // namespace
