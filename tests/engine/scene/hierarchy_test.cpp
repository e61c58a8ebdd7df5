/*
 * Drives a Scene built on a real Application and checks how objects relate to one another:
 * parenting, world pose, activation, component look-ups, finding by path and tag, and sibling
 * order. A test builds a small tree with CreateGameObject, whose second argument is the parent
 * transform, changes it through the transforms and reads it back at once. Frames are run only
 * where a deferred Destroy has to take effect or where the frame itself is under test. LayerNames
 * is tested alone, with neither scene nor application.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "engine/core/application.h"
#include "engine/scene/scene.h"

#include "tests/support/expect_vector.h"

namespace {

using namespace engine;

// The id tells several markers apart, so a look-up can be checked for which one it returned and
// not just for finding one.
struct Marker : Cloneable<Marker> {
    int id = 0;
};
// Never added to an object here, so looking it up gives the not-found result.
struct Other : Cloneable<Other> {};

class Hierarchy : public ::testing::Test {
protected:
    // Declared ahead of the scene, which is built from it. Members are destroyed in reverse order,
    // so the scene is torn down while the application still exists.
    Application app;
    Scene scene{app};
};

// Caches of what sits above or on an object hold while the version stays; every change that
// can alter that must move it.
TEST_F(Hierarchy, VersionMovesWithParentsComponentsAndObjectsGoing) {
    GameObject& a = scene.CreateGameObject("A");
    GameObject& b = scene.CreateGameObject("B");
    GameObject& c = scene.CreateGameObject("C", &a.GetTransform());
    // The steps run in order on the same three objects, each starting from what the last one left:
    // C goes from A to B, stays at B, then goes to the root. Their order matters, since "same
    // parent again" changes nothing only after "new parent".
    const struct {
        const char* name;
        std::function<void()> change;
        bool moves;
    } steps[] = {
        {"new parent", [&] { c.GetTransform().SetParent(&b.GetTransform()); }, true},
        {"same parent again", [&] { c.GetTransform().SetParent(&b.GetTransform()); }, false},
        {"to the root", [&] { c.GetTransform().SetParent(nullptr); }, true},
        {"refused parent", [&] { a.GetTransform().SetParent(&a.GetTransform()); }, false},
        {"component added", [&] { c.AddComponent<Marker>(); }, true},
        {"component destroyed",
         [&] {
             // Destroy only files a request. A frame has to end before the component is really
             // gone, so the version is compared after one.
             scene.Destroy(*c.GetComponent<Marker>());
             app.RunFrames(1);
         },
         true},
        {"object destroyed",
         [&] {
             scene.Destroy(c);
             app.RunFrames(1);
         },
         true},
        {"moved, deactivated, a frame",
         [&] {
             // Pose and an object's active flag are outside what the version covers, and a frame
             // with nothing to destroy leaves it alone too.
             a.GetTransform().SetLocalPosition({1, 2, 3});
             b.SetActive(false);
             app.RunFrames(1);
         },
         false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const std::uint64_t before = scene.HierarchyVersion();
        step.change();
        // Only a difference is asked for, so one change may move the version by more than one.
        EXPECT_EQ(scene.HierarchyVersion() != before, step.moves);
    }
}

TEST_F(Hierarchy, WorldPoseComposesThroughParents) {
    GameObject& parent = scene.CreateGameObject("P");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    GameObject& child = scene.CreateGameObject("C", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({0, 0, 1});
    // Local +z of the parent is world +x, scaled by 2.
    ExpectNear(child.GetTransform().Position(), {12, 0, 0});
    ExpectNear(child.GetTransform().Forward(), vec3::Right);
    ExpectNear(child.GetTransform().LossyScale(), {2, 2, 2});
    // Setting a world position solves for the local one: {10, 4, 0} less the parent's {10, 0, 0}
    // is {0, 4, 0}, which the yaw about y leaves alone and the scale of 2 halves to {0, 2, 0}.
    child.GetTransform().SetPosition({10, 4, 0});
    ExpectNear(child.GetTransform().LocalPosition(), {0, 2, 0});
    // The way back for a point: {12, 0, 0} is {2, 0, 0} without the offset, {0, 0, 2} without the
    // yaw and {0, 0, 1} without the scale.
    ExpectNear(parent.GetTransform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
}

TEST_F(Hierarchy, ReparentPreservesWorldPoseUnlessAskedNotTo) {
    struct Case {
        const char* name;
        Vector3 parentPos, parentEuler, parentScale;
    };
    const Case cases[] = {
        {"translated", {5, 0, -3}, {0, 0, 0}, {1, 1, 1}},
        {"yawed", {1, 2, 3}, {0, 135, 0}, {1, 1, 1}},
        {"tilted and scaled", {-2, 1, 0}, {30, 60, 10}, {2, 2, 2}},
        {"axis scale", {0, 0, 0}, {0, 0, 0}, {2, 1, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& parent = scene.CreateGameObject("P");
        parent.GetTransform().SetLocalPosition(c.parentPos);
        parent.GetTransform().SetLocalEulerAngles(c.parentEuler);
        parent.GetTransform().SetLocalScale(c.parentScale);
        GameObject& obj = scene.CreateGameObject("O");
        obj.GetTransform().SetPosition({3, 1, 7});
        obj.GetTransform().SetEulerAngles({0, 45, 0});
        obj.GetTransform().SetLocalScale({2, 2, 2});

        // With the second argument left out, the world pose is kept and the local one recomputed:
        // under the "translated" parent the local position becomes {-2, 1, 10}.
        ASSERT_TRUE(obj.GetTransform().SetParent(&parent.GetTransform()));
        ExpectNear(obj.GetTransform().Position(), {3, 1, 7});
        ExpectNear(obj.GetTransform().Forward(), quat::Euler(0, 45, 0) * vec3::Forward);
        // Scale is compared only under the two parents without rotation, "translated" and "axis
        // scale"; the rotated ones are held to position and forward.
        if (c.parentEuler == vec3::Zero)
            ExpectNear(obj.GetTransform().LossyScale(), {2, 2, 2});
        EXPECT_EQ(parent.GetTransform().GetChild(0), &obj.GetTransform());

        ASSERT_TRUE(obj.GetTransform().SetParent(nullptr));
        ExpectNear(obj.GetTransform().Position(), {3, 1, 7});
        EXPECT_EQ(parent.GetTransform().ChildCount(), 0);

        // At the root, local and world position are the same {3, 1, 7}. Passing false keeps those
        // numbers as the local position, so the object moves in the world: under the "translated"
        // parent it ends at {8, 1, 4}.
        Vector3 local = obj.GetTransform().LocalPosition();
        obj.GetTransform().SetParent(&parent.GetTransform(), false);
        ExpectNear(obj.GetTransform().LocalPosition(), local);
        scene.DestroyImmediate(parent);
    }
}

TEST_F(Hierarchy, ReparentRefusesCyclesAndUpdatesActivation) {
    GameObject& a = scene.CreateGameObject("A");
    GameObject& b = scene.CreateGameObject("B", &a.GetTransform());
    // B already hangs below A, so this would close a loop; an object as its own parent is the
    // shortest such loop. Both are refused through the return value.
    EXPECT_FALSE(a.GetTransform().SetParent(&b.GetTransform()));
    EXPECT_FALSE(a.GetTransform().SetParent(&a.GetTransform()));
    GameObject& off = scene.CreateGameObject("Off");
    off.SetActive(false);
    // B takes on the inactive state of its new parent during the call, with no frame run, while
    // its own flag stays on.
    b.GetTransform().SetParent(&off.GetTransform());
    EXPECT_FALSE(b.ActiveInHierarchy());
    EXPECT_TRUE(b.ActiveSelf());
}

TEST_F(Hierarchy, ComponentLookupsOnObjectChildrenAndParents) {
    GameObject& root = scene.CreateGameObject("Root");
    GameObject& mid = scene.CreateGameObject("Mid", &root.GetTransform());
    GameObject& leaf = scene.CreateGameObject("Leaf", &mid.GetTransform());
    root.AddComponent<Marker>().id = 1;
    leaf.AddComponent<Marker>().id = 3;
    leaf.AddComponent<Marker>().id = 4;
    // Turns off Leaf as well, through the hierarchy, which leaves Root's marker as the only one on
    // an active object.
    mid.SetActive(false);

    EXPECT_EQ(root.GetComponent<Marker>()->id, 1);
    EXPECT_EQ(root.GetComponent<Other>(), nullptr);
    EXPECT_NE(root.GetComponent<Transform>(), nullptr);
    EXPECT_EQ(leaf.GetComponents<Marker>().size(), 2u);
    // Children: inactive ones only when asked.
    EXPECT_EQ(mid.GetComponentInChildren<Marker>(), nullptr);
    ASSERT_NE(mid.GetComponentInChildren<Marker>(true), nullptr);
    // Mid has no marker, so the search goes down to Leaf and gives the first of its two in the
    // order they were added.
    EXPECT_EQ(mid.GetComponentInChildren<Marker>(true)->id, 3);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 3u);
    // Parents: the object itself first.
    EXPECT_EQ(leaf.GetComponentInParent<Marker>(true)->id, 3);
    // Two on Leaf and one on Root; Mid adds none but does not end the walk upwards.
    EXPECT_EQ(leaf.GetComponentsInParent<Marker>(true).size(), 3u);
    mid.SetActive(true);
    struct OnMid : Cloneable<OnMid> {};
    // The same look-ups called on a component start from its object. Mid is active again, so they
    // need no argument to include inactive objects.
    OnMid& onMid = mid.AddComponent<OnMid>();
    EXPECT_EQ(onMid.GetComponentInParent<Marker>()->id, 1);
    EXPECT_EQ(onMid.GetComponentInChildren<Marker>()->id, 3);
}

TEST_F(Hierarchy, FindByPathAndTag) {
    GameObject& box = scene.CreateGameObject("UIMsgBox");
    GameObject& ok = scene.CreateGameObject("OkBtn", &box.GetTransform());
    GameObject& content = scene.CreateGameObject("Content", &box.GetTransform());
    GameObject& deep = scene.CreateGameObject("Label", &content.GetTransform());
    deep.SetTag("GameCamera");
    EXPECT_EQ(scene.Find("UIMsgBox/OkBtn"), &ok);
    EXPECT_EQ(scene.Find("UIMsgBox/Content/Label"), &deep);
    EXPECT_EQ(scene.Find("UIMsgBox"), &box);
    EXPECT_EQ(scene.Find("UIMsgBox/Missing"), nullptr);
    // A scene path starts at a root object, so the bare name of a child finds nothing.
    EXPECT_EQ(scene.Find("OkBtn"), nullptr);
    // A transform's path starts at its children, so its own name is left out.
    EXPECT_EQ(box.GetTransform().Find("Content/Label"), &deep.GetTransform());
    EXPECT_EQ(scene.FindWithTag("GameCamera"), &deep);

    // Label's own flag stays on; its inactive parent is enough to hide it from the scene.
    content.SetActive(false);
    // Scene look-ups see active objects only; a transform's look-up sees every child.
    EXPECT_EQ(scene.Find("UIMsgBox/Content/Label"), nullptr);
    EXPECT_EQ(scene.FindWithTag("GameCamera"), nullptr);
    EXPECT_EQ(box.GetTransform().Find("Content/Label"), &deep.GetTransform());

    GameObject& second = scene.CreateGameObject("Pawn");
    GameObject& third = scene.CreateGameObject("Pawn");
    second.SetTag("Role");
    third.SetTag("Role");
    // The vectors are compared element by element, so creation order is part of what is expected.
    EXPECT_EQ(scene.FindGameObjectsWithTag("Role"), (std::vector<GameObject*>{&second, &third}));
}

TEST_F(Hierarchy, SiblingOrder) {
    GameObject& p = scene.CreateGameObject("P");
    GameObject& a = scene.CreateGameObject("A", &p.GetTransform());
    GameObject& b = scene.CreateGameObject("B", &p.GetTransform());
    GameObject& c = scene.CreateGameObject("C", &p.GetTransform());
    // The order goes from A, B, C to C, A, B here, and to C, B, A once A is made last.
    c.GetTransform().SetAsFirstSibling();
    EXPECT_EQ(p.GetTransform().GetChild(0), &c.GetTransform());
    a.GetTransform().SetAsLastSibling();
    EXPECT_EQ(a.GetTransform().GetSiblingIndex(), 2);
    EXPECT_EQ(b.GetTransform().GetSiblingIndex(), 1);
}

TEST_F(Hierarchy, HasChangedReachesChildren) {
    GameObject& p = scene.CreateGameObject("P");
    GameObject& c = scene.CreateGameObject("C", &p.GetTransform());
    // Both flags are cleared first, so only the parent's move can raise the child's.
    c.GetTransform().SetHasChanged(false);
    p.GetTransform().SetHasChanged(false);
    p.GetTransform().Translate({1, 0, 0});
    EXPECT_TRUE(c.GetTransform().HasChanged());
}

TEST_F(Hierarchy, LookAtTurnsForwardTowardTheTarget) {
    GameObject& o = scene.CreateGameObject("O");
    o.GetTransform().SetPosition({1, 0, 1});
    o.GetTransform().LookAt(Vector3{1, 0, 5});
    ExpectNear(o.GetTransform().EulerAngles(), {0, 0, 0});
    // The target lies along +x from {1, 0, 1}, which is a yaw of 90; the one before lay along +z,
    // a yaw of 0.
    o.GetTransform().LookAt(Vector3{4, 0, 1});
    ExpectNear(o.GetTransform().EulerAngles(), {0, 90, 0});
    o.GetTransform().LookAt(Vector3{1, 0, 1});  // itself: unchanged
    ExpectNear(o.GetTransform().EulerAngles(), {0, 90, 0});
}

TEST(LayerNamesTest, BuiltInsDefineAndAdd) {
    LayerNames layers;
    EXPECT_EQ(layers.NameToLayer("Default"), 0);
    EXPECT_EQ(layers.NameToLayer("UI"), 5);
    EXPECT_EQ(layers.NameToLayer("RoleLayer"), -1);
    // Names added without an index are numbered from 8 upwards, and adding a known name returns
    // the index it already has.
    EXPECT_EQ(layers.Add("RoleLayer"), 8);
    EXPECT_EQ(layers.Add("RoleLayer"), 8);
    EXPECT_EQ(layers.Add("Block"), 9);
    // "Block" already holds 9, and a name cannot have two layers. Index 32 is refused next, while
    // 12 is accepted although 10 and 11 are unused.
    EXPECT_FALSE(layers.Define(10, "Block"));
    EXPECT_FALSE(layers.Define(32, "Far"));
    EXPECT_TRUE(layers.Define(12, "Bomb"));
    EXPECT_EQ(layers.LayerToName(12), "Bomb");
    EXPECT_EQ(layers.LayerToName(40), "");
}

}  // namespace
