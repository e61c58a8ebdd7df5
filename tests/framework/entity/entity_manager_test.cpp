/*
 * Drives an entity manager through showing, hiding, attaching and shutting down, with real
 * resource and event parts and a small helper that makes scene objects. ShowEntity only starts a
 * request; the entity appears during a later Frame, which also delivers the matching event. Hiding
 * returns the object to its group's pool, so the helper's counters tell reuse from new creation.
 * CountingLogic reports its callbacks to a Calls record owned by the fixture, which outlasts the
 * logic objects.
 */
#include "framework/entity/entity_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "engine/scene/scene.h"
#include "framework/entity/entity_events.h"

namespace {

namespace fs = std::filesystem;
using framework::EntityManager;

// Builds one empty object per template and counts what it makes and releases.
class SceneEntityHelper : public framework::IEntityHelper {
public:
    explicit SceneEntityHelper(engine::Scene& scene) : scene_(scene) {}
    engine::GameObject* InstantiateEntity(const framework::Asset& asset) override {
        ++made;
        // The object's name comes from the asset's JSON, with "Entity" used when the key is
        // absent.
        return &scene_.CreateGameObject(asset.tree->value("name", "Entity"));
    }
    void ReleaseEntity(engine::GameObject& instance) override {
        ++released;
        // Destroyed at once, so the object is already gone when the counter is read.
        scene_.DestroyImmediate(instance);
    }
    int made = 0;
    int released = 0;

private:
    engine::Scene& scene_;
};

// Kept apart from the logic, because a logic object disappears together with its game object and
// would take its counts with it.
struct Calls {
    int init = 0;
    int show = 0;
    int hide = 0;
    std::vector<std::string> attach;
};

class CountingLogic : public framework::EntityLogic {
public:
    // Tests name only the logic's type and never construct it, so there is no constructor through
    // which to pass the record. SetUp points this at the current fixture, and it is valid only
    // while that fixture lives.
    static inline Calls* calls = nullptr;
    void OnInit(const std::any&) override { ++calls->init; }
    void OnShow(const std::any& data) override {
        ++calls->show;
        // any_cast throws if the data is not an int, so shows with this logic must pass one, even
        // a 0 that no check looks at.
        lastShow = std::any_cast<int>(data);
    }
    void OnHide(bool, const std::any&) override { ++calls->hide; }
    // Called on the parent and given the child, whereas OnDetachFrom below is called on the child
    // and given the parent. The recorded ids are therefore those of the other side.
    void OnAttached(EntityLogic& child) override {
        calls->attach.push_back("attached " + std::to_string(child.GetEntity()->Id()));
    }
    void OnDetachFrom(EntityLogic& parent) override {
        calls->attach.push_back("detached from " + std::to_string(parent.GetEntity()->Id()));
    }
    int lastShow = 0;
};

// It does not read the show data, so it can be shown without any.
class OtherLogic : public framework::EntityLogic {};

class EntityManagerTest : public testing::Test {
protected:
    void SetUp() override {
        CountingLogic::calls = &calls;
        fs::create_directories(root / "Entity");
        std::ofstream(root / "Entity" / "Role.morv") << R"({"name": "Role"})";
        // The numbers are large enough that no pooled instance is released during the few frames
        // these tests run.
        ASSERT_TRUE(entities.AddEntityGroup("PawnEntityGroup", 60.0f, 60, 60.0f, 1));
        for (int id : {framework::ShowEntitySuccessEventArgs::EventId,
                       framework::ShowEntityFailureEventArgs::EventId,
                       framework::HideEntityCompleteEventArgs::EventId}) {
            events.Subscribe(id, [this](void*, const framework::GameEventArgs& e) {
                delivered.push_back(e.Id());
            });
        }
    }
    void TearDown() override { fs::remove_all(root); }
    // The order matters: a load completes, the entity is then shown, and the event that fires is
    // delivered, all in one call. Updating the events earlier would push the delivery into the
    // next frame.
    void Frame() {
        resources.Update();
        entities.Update(1.0f / 60, 1.0f / 60);
        events.Update();
    }

    fs::path root = fs::temp_directory_path() /
                    ("blastgrid_entity_" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    Calls calls;
    engine::Application app;
    engine::Scene scene{app};
    SceneEntityHelper helper{scene};
    framework::EventPool events;
    framework::ResourceManager resources{root};
    // Declared after the resources, events and helper it refers to, so it is built after them and
    // destroyed before them.
    EntityManager entities{resources, events, helper};
    std::vector<int> delivered;
};

TEST_F(EntityManagerTest, ShowCompletesOnALaterFrameAndHiddenInstancesAreReused) {
    entities.ShowEntity<CountingLogic>(1, "Assets/Entity/Role.morv", "PawnEntityGroup", 7);
    EXPECT_TRUE(entities.IsLoadingEntity(1));
    EXPECT_EQ(entities.GetEntity(1), nullptr);
    Frame();
    framework::Entity* first = entities.GetEntity(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->LogicName(), "CountingLogic");
    engine::GameObject* object = first->Handle();
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_EQ(static_cast<CountingLogic*>(first->Logic())->lastShow, 7);

    entities.HideEntity(1);
    EXPECT_FALSE(object->ActiveSelf());
    entities.ShowEntity<CountingLogic>(2, "Assets/Entity/Role.morv", "PawnEntityGroup", 8);
    EXPECT_EQ(entities.GetEntity(2), nullptr);  // even a pooled instance waits for a frame
    Frame();
    ASSERT_NE(entities.GetEntity(2), nullptr);
    EXPECT_EQ(entities.GetEntity(2)->Handle(), object);
    // One object served both ids. OnInit ran once for the instance, while OnShow ran for each of
    // the two shows.
    EXPECT_EQ(helper.made, 1);
    EXPECT_EQ(calls.init, 1);
    EXPECT_EQ(calls.show, 2);
    EXPECT_EQ(calls.hide, 1);
    EXPECT_EQ(entities.GroupInstanceCount("PawnEntityGroup"), 1u);
    // The hide event was queued between the two frames, so it comes out ahead of the second show's
    // success.
    EXPECT_EQ(delivered, (std::vector<int>{framework::ShowEntitySuccessEventArgs::EventId,
                                           framework::HideEntityCompleteEventArgs::EventId,
                                           framework::ShowEntitySuccessEventArgs::EventId}));
}

// Asset and group are the same, but the free instance carries CountingLogic, so a second object
// has to be made for OtherLogic.
TEST_F(EntityManagerTest, InstancesArePooledPerLogicType) {
    entities.ShowEntity<CountingLogic>(1, "Assets/Entity/Role.morv", "PawnEntityGroup", 0);
    Frame();
    entities.HideEntity(1);
    entities.ShowEntity<OtherLogic>(2, "Assets/Entity/Role.morv", "PawnEntityGroup");
    Frame();
    ASSERT_NE(entities.GetEntity(2), nullptr);
    EXPECT_EQ(entities.GetEntity(2)->LogicName(), "OtherLogic");
    EXPECT_EQ(helper.made, 2);
}

TEST_F(EntityManagerTest, HideCancelsAShowStillLoading) {
    entities.ShowEntity<CountingLogic>(1, "Assets/Entity/Role.morv", "PawnEntityGroup", 0);
    entities.HideEntity(1);
    EXPECT_FALSE(entities.IsLoadingEntity(1));
    // Two frames give the cancelled load time to complete. No success event and no hide event may
    // follow, since the entity was never shown.
    Frame();
    Frame();
    EXPECT_EQ(entities.GetEntity(1), nullptr);
    EXPECT_EQ(calls.show, 0);
    EXPECT_TRUE(delivered.empty());

    // The same id shown again is not confused with the cancelled load.
    entities.ShowEntity<CountingLogic>(1, "Assets/Entity/Role.morv", "PawnEntityGroup", 3);
    Frame();
    ASSERT_NE(entities.GetEntity(1), nullptr);
    EXPECT_EQ(calls.show, 1);
}

// Showing id 2 claims the only free instance. Hiding it before the frame must give the instance
// back, or showing id 3 would make a second object.
TEST_F(EntityManagerTest, HideCancelsAPooledShowAndKeepsTheInstanceFree) {
    entities.ShowEntity<CountingLogic>(1, "Assets/Entity/Role.morv", "PawnEntityGroup", 0);
    Frame();
    entities.HideEntity(1);
    entities.ShowEntity<CountingLogic>(2, "Assets/Entity/Role.morv", "PawnEntityGroup", 0);
    entities.HideEntity(2);
    entities.ShowEntity<CountingLogic>(3, "Assets/Entity/Role.morv", "PawnEntityGroup", 0);
    Frame();
    EXPECT_EQ(entities.GetEntity(2), nullptr);
    ASSERT_NE(entities.GetEntity(3), nullptr);
    EXPECT_EQ(helper.made, 1);
}

// The missing asset is found out while loading and reported by an event. The unknown group and the
// repeated id 3 are refused with no event, so two ids arrive from four calls.
TEST_F(EntityManagerTest, BadShowsAreRefusedOrReportedAsFailures) {
    entities.ShowEntity<CountingLogic>(1, "Assets/Entity/Missing.morv", "PawnEntityGroup", 0);
    entities.ShowEntity<CountingLogic>(2, "Assets/Entity/Role.morv", "NoSuchGroup", 0);
    entities.ShowEntity<CountingLogic>(3, "Assets/Entity/Role.morv", "PawnEntityGroup", 0);
    entities.ShowEntity<CountingLogic>(3, "Assets/Entity/Role.morv", "PawnEntityGroup", 0);
    EXPECT_FALSE(entities.IsLoadingEntity(2));
    Frame();
    EXPECT_EQ(entities.GetEntity(1), nullptr);
    EXPECT_EQ(calls.show, 1);
    EXPECT_EQ(delivered, (std::vector<int>{framework::ShowEntityFailureEventArgs::EventId,
                                           framework::ShowEntitySuccessEventArgs::EventId}));
}

TEST_F(EntityManagerTest, AttachParentsObjectsAndHidingAParentDetachesItsChildren) {
    entities.ShowEntity<CountingLogic>(1, "Assets/Entity/Role.morv", "PawnEntityGroup", 0);
    entities.ShowEntity<CountingLogic>(2, "Assets/Entity/Role.morv", "PawnEntityGroup", 0);
    Frame();
    ASSERT_TRUE(entities.AttachEntity(2, 1));
    EXPECT_FALSE(entities.AttachEntity(1, 2));  // would make a cycle
    engine::GameObject* child = entities.GetEntity(2)->Handle();
    EXPECT_EQ(child->GetTransform().Parent(), &entities.GetEntity(1)->Handle()->GetTransform());
    // Entity 2 stays shown and its object loses its parent. The recorded "detached from 1" shows
    // that the parent's entity can still be read during the callback.
    entities.HideEntity(1);
    EXPECT_EQ(child->GetTransform().Parent(), nullptr);
    EXPECT_EQ(calls.attach, (std::vector<std::string>{"attached 2", "detached from 1"}));
}

TEST_F(EntityManagerTest, UnusedInstancesAreReleasedByTheGroupRules) {
    ASSERT_TRUE(entities.AddEntityGroup("BoomEntityGroup", 1.0f, 60, 0.5f, 1));
    entities.ShowEntity<CountingLogic>(1, "Assets/Entity/Role.morv", "BoomEntityGroup", 0);
    Frame();
    entities.HideEntity(1);
    // 61 frames of 1/60 s come to slightly more than 1 s, passing both the 0.5 s expire time and
    // the 1 s release interval. The extra frame also absorbs rounding in the summed steps.
    for (int i = 0; i < 61; ++i) {
        Frame();
    }
    EXPECT_EQ(helper.released, 1);
    EXPECT_EQ(entities.GroupInstanceCount("BoomEntityGroup"), 0u);
}

// The logic dies with its object, so Logic is null and hiding has nobody to call, leaving the hide
// count at 0. The dead instance must not be lent out again, hence the second object.
TEST_F(EntityManagerTest, ObjectDestroyedFromOutsideIsSurvivedAndReplaced) {
    entities.ShowEntity<CountingLogic>(1, "Assets/Entity/Role.morv", "PawnEntityGroup", 0);
    Frame();
    scene.DestroyImmediate(*entities.GetEntity(1)->Handle());
    EXPECT_EQ(entities.GetEntity(1)->Logic(), nullptr);
    Frame();  // no update reaches the dead logic
    entities.HideEntity(1);
    entities.ShowEntity<CountingLogic>(2, "Assets/Entity/Role.morv", "PawnEntityGroup", 0);
    Frame();
    ASSERT_NE(entities.GetEntity(2), nullptr);
    EXPECT_NE(entities.GetEntity(2)->Handle(), nullptr);
    EXPECT_EQ(helper.made, 2);
    EXPECT_EQ(calls.hide, 0);
}

TEST_F(EntityManagerTest, ShutdownHidesEverythingAndReleasesThePools) {
    entities.ShowEntity<CountingLogic>(1, "Assets/Entity/Role.morv", "PawnEntityGroup", 0);
    Frame();
    // This request is still pending at Shutdown. It gets no OnHide, and the frame afterwards must
    // not bring the entity to life.
    entities.ShowEntity<CountingLogic>(2, "Assets/Entity/Role.morv", "PawnEntityGroup", 0);
    entities.Shutdown();
    EXPECT_EQ(calls.hide, 1);
    EXPECT_EQ(helper.released, 1);
    EXPECT_EQ(entities.EntityGroupCount(), 0u);
    Frame();
    EXPECT_EQ(entities.GetEntity(2), nullptr);
}

}  // namespace
