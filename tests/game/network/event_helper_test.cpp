/*
 * Checks how subscriptions made through EventHelper share one event pool, how the object an event
 * carries is read back by type, and how a vector crosses to its message form and back. The
 * subscription tests wrap the fixture's pool in one or two helpers, queue an event with Fire and
 * read the call counters after Update. The lookup tests need no pool: they build an EventArgs
 * directly and compare addresses, so a copy with equal content would not pass.
 */
#include "game/network/event_helper.h"

#include <gtest/gtest.h>

#include "game/network/msg_helper.h"
#include "ptm/game.pb.h"
#include "tests/support/log_capture.h"

namespace {

// Takes the base pointer, so a concrete message is converted to google::protobuf::Message before
// EventArgs is built, the conversion the GetUserData tests write out by hand.
std::shared_ptr<EventArgs> MessageEvent(int id,
                                        std::shared_ptr<google::protobuf::Message> message) {
    return std::make_shared<EventArgs>(id, std::move(message));
}

class EventHelperTest : public ::testing::Test {
protected:
    // Lives in the fixture, so it starts empty for each test and outlives the helpers in the test
    // bodies, which hand their subscriptions back to it when destroyed.
    framework::EventPool pool;
};

TEST_F(EventHelperTest, TwoOwnersOnOneIdBothReceiveEachMessage) {
    EventHelper first(pool);
    EventHelper second(pool);
    int firstCalls = 0;
    int secondCalls = 0;
    first.Subscribe(ptm::Cmd_EnterCellOk,
                    [&](void*, const framework::GameEventArgs&) { ++firstCalls; });
    second.Subscribe(ptm::Cmd_EnterCellOk,
                     [&](void*, const framework::GameEventArgs&) { ++secondCalls; });
    pool.Fire(nullptr, MessageEvent(ptm::Cmd_EnterCellOk, std::make_shared<ptm::EnterCellOk>()));
    pool.Update();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 1);

    // Only the first owner leaves: the next event moves secondCalls from 1 to 2 while firstCalls
    // stays at 1.
    first.OnDestroy();
    pool.Fire(nullptr, MessageEvent(ptm::Cmd_EnterCellOk, std::make_shared<ptm::EnterCellOk>()));
    pool.Update();
    EXPECT_EQ(firstCalls, 1) << "OnDestroy gave the subscription back";
    EXPECT_EQ(secondCalls, 2);
}

TEST_F(EventHelperTest, OnDestroyThenSubscribeAgain) {
    EventHelper helper(pool);
    helper.OnDestroy();  // nothing subscribed: nothing happens
    EXPECT_EQ(helper.Count(), 0u);

    int calls = 0;
    auto handler = [&](void*, const framework::GameEventArgs&) { ++calls; };
    ASSERT_TRUE(helper.Subscribe(620, handler));
    helper.OnDestroy();
    // Accepted again because OnDestroy makes the helper forget the id as well; an id it still held
    // would be refused. One call, not two, shows the first subscription is gone.
    ASSERT_TRUE(helper.Subscribe(620, handler));
    pool.Fire(nullptr, std::make_shared<EventArgs>(620, EventUserData{}));
    pool.Update();
    EXPECT_EQ(calls, 1);
}

TEST_F(EventHelperTest, SecondHandlerForTheSameIdIsRefused) {
    LogCapture log;
    EventHelper helper(pool);
    int calls = 0;
    ASSERT_TRUE(helper.Subscribe(702, [&](void*, const framework::GameEventArgs&) { ++calls; }));
    // Adding 10 tells the handlers apart: a total of 1 means only the first ran, 10 only the
    // second, 11 both.
    EXPECT_FALSE(
        helper.Subscribe(702, [&](void*, const framework::GameEventArgs&) { calls += 10; }));
    EXPECT_TRUE(log.Contains("error EventHelper: event 702 is already subscribed by this owner"));
    pool.Fire(nullptr, std::make_shared<EventArgs>(702, EventUserData{}));
    pool.Update();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pool.Count(702), 1u);
}

TEST_F(EventHelperTest, DestructorGivesSubscriptionsBack) {
    {
        EventHelper helper(pool);
        helper.Subscribe(706, [](void*, const framework::GameEventArgs&) {});
    }
    // The inner scope has ended the helper while the pool lives on, with no OnDestroy call in
    // between.
    EXPECT_FALSE(pool.Check(706));
}

TEST(GetUserData, ReturnsTheCarriedObjectOfTheAskedType) {
    auto move = std::make_shared<ptm::MoveUpdate>();
    move->set_entityid(5);
    const EventArgs message(ptm::Cmd_MoveUpdate, std::shared_ptr<google::protobuf::Message>(move));
    EXPECT_EQ(EventHelper::GetUserData<ptm::MoveUpdate>(message), move.get());

    int pawn = 0;
    const EventArgs gameEvent(602, &pawn);
    EXPECT_EQ(EventHelper::GetUserData<int>(gameEvent), &pawn);

    // An event without data gives null for the asked type.
    const EventArgs empty(620, EventUserData{});
    EXPECT_EQ(EventHelper::GetUserData<ptm::MoveUpdate>(empty), nullptr);
}

TEST(GetUserData, AnotherTypeIsAnErrorNotACrash) {
    LogCapture log;
    const EventArgs message(ptm::Cmd_MoveUpdate, std::shared_ptr<google::protobuf::Message>(
                                                     std::make_shared<ptm::MoveUpdate>()));
    EXPECT_EQ(EventHelper::GetUserData<ptm::EnterCellOk>(message), nullptr);
    EXPECT_TRUE(
        log.Contains("error GetUserData: event 10056 carries ptm.MoveUpdate, not ptm.EnterCellOk"));
}

TEST(MsgHelper, CopiesTheThreeFloatsBothWays) {
    const ptm::PVector3 wire = MsgHelper::ToMsgVector3({1.5f, -2.0f, 3.25f});
    // The three values are exact in binary floating point, so plain equality is enough.
    EXPECT_EQ(wire.x(), 1.5f);
    EXPECT_EQ(wire.y(), -2.0f);
    EXPECT_EQ(wire.z(), 3.25f);
    EXPECT_EQ(MsgHelper::ToVector3(wire), glm::vec3(1.5f, -2.0f, 3.25f));
}

}  // namespace
