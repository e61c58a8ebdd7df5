/*
 * Runs a PhysicsSystem on a Scene and checks where bodies end up and which callbacks arrive in
 * which order. Pawn builds a circle on a rigid body that a Driver pushes at a fixed velocity, and
 * Block builds a box without a rigid body. Both carry a Recorder that writes to one shared log, so
 * a test can compare the whole sequence of events. A test places its objects, runs frames or
 * seconds, and then reads positions and the log. The tests at the end fill the same components
 * from JSON values and templates.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/asset/component_registry.h"
#include "engine/asset/field_reader.h"
#include "engine/asset/template_loader.h"
#include "engine/core/application.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/physics_components.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

// Writes every physics callback of its object as "<object> <event> <other object>".
class Recorder : public Cloneable<Recorder> {
public:
    // The log is borrowed and must outlive the component; with null nothing is written and only
    // react runs.
    explicit Recorder(std::vector<std::string>* log = nullptr) : log_(log) {}
    // Optional hook, called after the entry is written. An event therefore stays in the log even
    // when the hook disables or destroys one of the objects.
    std::function<void(const char* event, Collider& other)> react;

    void OnTriggerEnter(Collider& o) override { Note("TriggerEnter", o); }
    void OnTriggerExit(Collider& o) override { Note("TriggerExit", o); }
    void OnCollisionEnter(Collider& o) override { Note("CollisionEnter", o); }
    void OnCollisionExit(Collider& o) override { Note("CollisionExit", o); }

private:
    void Note(const char* event, Collider& other) {
        if (log_)
            log_->push_back(GetGameObject().Name() + " " + event + " " +
                            other.GetGameObject().Name());
        if (react)
            react(event, other);
    }
    std::vector<std::string>* log_;
};

// Drives its rigid body at a constant velocity every frame, as the movement code does.
class Driver : public Cloneable<Driver> {
public:
    Vector3 velocity{0.0f};
    // Needs a RigidBody on the same object, as the pointer is used without a check. Setting the
    // velocity again each frame restores what a contact took away, so a blocked pawn keeps
    // pressing against the face.
    void Update() override { GetGameObject().GetComponent<RigidBody>()->SetVelocity(velocity); }
};

class PhysicsSystemTest : public ::testing::Test {
protected:
    GameObject& Pawn(const std::string& name, Vector3 at, Vector3 velocity, int layer = 0) {
        GameObject& go = scene.CreateGameObject(name);
        go.SetLayer(layer);
        go.GetTransform().SetPosition(at);
        RigidBody& rb = go.AddComponent<RigidBody>();
        // Keeps contacts away from the centre line from turning the pawn.
        rb.SetFixedRotation(true);
        go.AddComponent<CircleCollider>().SetRadius(0.5f);
        // Driver is added after the RigidBody it drives.
        go.AddComponent<Driver>().velocity = velocity;
        go.AddComponent<Recorder>(&log);
        return go;
    }
    GameObject& Block(const std::string& name, Vector3 at, bool trigger = false) {
        GameObject& go = scene.CreateGameObject(name);
        go.GetTransform().SetPosition(at);
        // Without a rigid body the box is static. Its default size gives the half-width of 0.5
        // that the expected positions below rely on.
        go.AddComponent<BoxCollider>().SetTrigger(trigger);
        go.AddComponent<Recorder>(&log);
        return go;
    }
    float X(const GameObject& go) const { return go.GetTransform().Position().x; }

    Application app;
    Scene scene{app};
    // Like scene, this is built from app, so app has to be declared before both. It exists before
    // a test creates its first object.
    PhysicsSystem physics{app};
    std::vector<std::string> log;
};

TEST_F(PhysicsSystemTest, DynamicCircleDrivenIntoStaticBoxStopsAtItsFace) {
    GameObject& pawn = Pawn("Pawn", {0, 0.3f, 0}, {5, 0, 0});
    Block("Block", {3, 0, 0});
    // Free travel would be 5 * 2 = 10 units, so the pawn is at the block well before the end and
    // is pushed against it for the rest of the run.
    app.RunSeconds(2.0);
    EXPECT_NEAR(X(pawn), 2.0f, 0.03f);  // radius 0.5 against a half-width of 0.5
    // The simulation works in x and z only. The pawn keeps its height of 0.3 and still collides
    // with a block placed at height 0.
    EXPECT_FLOAT_EQ(pawn.GetTransform().Position().y, 0.3f);
    EXPECT_NEAR(pawn.GetTransform().Position().z, 0.0f, 1e-4f);
    // One enter for each side, although the contact lasts over many steps.
    EXPECT_EQ(log,
              (std::vector<std::string>{"Pawn CollisionEnter Block", "Block CollisionEnter Pawn"}));
}

// Without continuous collision a step must never carry a pawn (radius 0.4) into a unit block:
// the fastest role's top speed is 7.5 units a second, and twice that still stops at the face.
TEST_F(PhysicsSystemTest, PawnAtTopSpeedCannotPassThroughABlock) {
    const struct {
        float speed;
        float offset;  // across the direction of travel, still within the block's face
    } cases[] = {{7.5f, 0.0f}, {7.5f, 0.45f}, {15.0f, 0.0f}, {15.0f, 0.45f}};
    const float step = app.time().FixedDeltaTime();
    for (const auto& c : cases) {
        // Starts spread over one step's travel, so that every last position before the face
        // is tried.
        for (int phase = 0; phase < 8; ++phase) {
            // Phase 0 starts at x = 0 and phase 4 half a step's travel further back, which shifts
            // where the steps fall in front of the face.
            const float start = -c.speed * step * static_cast<float>(phase) / 8.0f;
            GameObject& pawn = Pawn("Pawn", {start, 0, c.offset}, {c.speed, 0, 0});
            pawn.GetComponent<CircleCollider>()->SetRadius(0.4f);
            GameObject& block = Block("Block", {4, 0, 0});
            app.RunSeconds(1.0);
            // The face is at 4 - 0.5 = 3.5, and the radius of 0.4 leaves the centre at 3.1. An
            // offset of 0.45 is still within the half-width of 0.5, so the circle meets the flat
            // face and stops at the same x.
            EXPECT_NEAR(X(pawn), 3.1f, 0.03f) << c.speed << " " << c.offset << " " << start;
            // Both objects have to be gone before the next round, or the old block and pawn would
            // stand in the way of the new pawn.
            scene.DestroyImmediate(pawn);
            scene.DestroyImmediate(block);
        }
    }
}

TEST_F(PhysicsSystemTest, SensorReportsEnterAndExitOnceToBothObjects) {
    GameObject& pawn = Pawn("Pawn", {-3, 0, 0}, {4, 0, 0});
    Block("Prop", {0, 0, 0}, true);
    // The pawn goes from x = -3 to about 5. It overlaps the prop between x = -1 and x = 1, over
    // many steps, yet each side gets just one enter and one exit.
    app.RunSeconds(2.0);
    EXPECT_GT(X(pawn), 3.0f);  // a trigger does not block
    EXPECT_EQ(log, (std::vector<std::string>{"Pawn TriggerEnter Prop", "Prop TriggerEnter Pawn",
                                             "Pawn TriggerExit Prop", "Prop TriggerExit Pawn"}));
}

TEST_F(PhysicsSystemTest, RoleLayerPassesThroughItselfButNotThroughABlock) {
    const int role = scene.Layers().Add("RoleLayer");
    ASSERT_TRUE(physics.SetLayerCollision(scene.Layers(), "RoleLayer", "RoleLayer", false));
    // An unknown layer name is reported by returning false.
    EXPECT_FALSE(physics.SetLayerCollision(scene.Layers(), "RoleLayer", "NoSuchLayer", false));
    GameObject& a = Pawn("A", {-2, 0, 0}, {3, 0, 0}, role);
    GameObject& b = Pawn("B", {2, 0, 0}, {-3, 0, 0}, role);
    Block("Block", {6, 0, 0});
    // A would get to -2 + 9 = 7 but is held at 6 - 0.5 - 0.5 = 5, while B runs freely to about 2 -
    // 9 = -7. They cross near x = 0 without leaving an entry in the log.
    app.RunSeconds(3.0);
    EXPECT_NEAR(X(a), 5.0f, 0.03f);  // through B, stopped by the block
    EXPECT_LT(X(b), -5.0f);          // through A, nothing in its way
    EXPECT_EQ(log, (std::vector<std::string>{"A CollisionEnter Block", "Block CollisionEnter A"}));
}

TEST_F(PhysicsSystemTest, TriggerTurnedSolidAfterItsOwnerLeftBlocksTheWayBack) {
    // A freshly dropped bomb: its owner stands inside and walks off, then the bomb is solid.
    GameObject& pawn = Pawn("Pawn", {0, 0, 0}, {3, 0, 0});
    GameObject& bomb = Block("Bomb", {0, 0, 0}, true);
    auto* collider = bomb.GetComponent<BoxCollider>();
    bomb.GetComponent<Recorder>()->react = [&](const char* event, Collider& other) {
        // Reacts only to the exit of this pawn, compared by address. Turning solid any earlier
        // would trap the owner inside the box.
        if (std::string(event) == "TriggerExit" && &other.GetGameObject() == &pawn) {
            collider->SetTrigger(false);
        }
    };
    app.RunSeconds(1.0);
    EXPECT_FALSE(collider->IsTrigger());
    EXPECT_GT(X(pawn), 2.0f);
    pawn.GetComponent<Driver>()->velocity = {-3, 0, 0};
    app.RunSeconds(2.0);
    // The pawn comes back from the +x side, so it stops at 0.5 + 0.5 = 1 and not at -1.
    EXPECT_NEAR(X(pawn), 1.0f, 0.03f);
    EXPECT_EQ(log,
              (std::vector<std::string>{"Pawn TriggerEnter Bomb", "Bomb TriggerEnter Pawn",
                                        "Pawn TriggerExit Bomb", "Bomb TriggerExit Pawn",
                                        "Pawn CollisionEnter Bomb", "Bomb CollisionEnter Pawn"}));
}

TEST_F(PhysicsSystemTest, SolidTurnedTriggerLetsTheBodyThrough) {
    GameObject& pawn = Pawn("Pawn", {0, 0, 0}, {3, 0, 0});
    GameObject& gate = Block("Gate", {2, 0, 0});
    app.RunSeconds(1.0);
    EXPECT_NEAR(X(pawn), 1.0f, 0.03f);
    // The pawn is touching the gate at this moment. The change ends the collision and starts a
    // trigger overlap, so the log shows a collision exit followed by a trigger enter for the same
    // pair.
    gate.GetComponent<BoxCollider>()->SetTrigger(true);
    app.RunSeconds(1.0);
    // The gate ends at 2.5, so beyond x = 3 a circle of radius 0.5 has left it; that is what
    // produces the trigger exits.
    EXPECT_GT(X(pawn), 3.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"Pawn CollisionEnter Gate", "Gate CollisionEnter Pawn",
                                             "Pawn CollisionExit Gate", "Gate CollisionExit Pawn",
                                             "Pawn TriggerEnter Gate", "Gate TriggerEnter Pawn",
                                             "Pawn TriggerExit Gate", "Gate TriggerExit Pawn"}));
}

TEST_F(PhysicsSystemTest, TriggerOnAChildReportsToTheChildObject) {
    GameObject& pawn = Pawn("Pawn", {-3, 0, 0}, {4, 0, 0});
    GameObject& sensor = scene.CreateGameObject("Sensor", &pawn.GetTransform());
    sensor.GetTransform().SetLocalPosition({0, 0, 1});
    sensor.AddComponent<CircleCollider>().SetTrigger(true);
    sensor.AddComponent<Recorder>(&log);
    // The child has no body of its own, so its collider joins the one of its parent and moves with
    // it.
    EXPECT_EQ(sensor.GetComponent<CircleCollider>()->AttachedRigidBody(),
              pawn.GetComponent<RigidBody>());
    // Off the pawn's path, but on the path of the sensor one unit ahead in z.
    Block("Prop", {0, 0, 1.4f}, true);
    // The prop covers z from 0.9 to 1.9. The pawn reaches only to z = 0.5 and misses it, while the
    // centre of the sensor travels along z = 1, right through it.
    app.RunSeconds(2.0);
    // The entries name the object that holds the collider, not the one that holds the rigid body,
    // so the pawn's own Recorder stays silent.
    EXPECT_EQ(log,
              (std::vector<std::string>{"Sensor TriggerEnter Prop", "Prop TriggerEnter Sensor",
                                        "Sensor TriggerExit Prop", "Prop TriggerExit Sensor"}));
}

TEST_F(PhysicsSystemTest, ObjectsDisabledDuringDeliveryGetNoFurtherCallbacks) {
    // Two pawns reach the prop in the same step; the prop switches itself off at the first
    // enter, so neither pawn hears of it, and its second enter is dropped.
    physics.SetLayerCollision(1, 1, false);
    GameObject& prop = Block("Prop", {0, 0, 0}, true);
    // Both pawns are on layer 1, which was told not to collide with itself. Otherwise they would
    // hit each other once the prop is off and add entries of their own.
    Pawn("A", {-2, 0, 0}, {4, 0, 0}, 1);
    GameObject& b = Pawn("B", {2, 0, 0}, {-4, 0, 0}, 1);
    prop.GetComponent<Recorder>()->react = [&](const char* event, Collider&) {
        if (std::string(event) == "TriggerEnter")
            prop.SetActive(false);
    };
    app.RunSeconds(1.0);
    // The prop is called before A here. Its entry is written before the hook switches it off, and
    // what was still due for this step is dropped.
    EXPECT_EQ(log, (std::vector<std::string>{"Prop TriggerEnter A"}));
    // Switched on again with B inside: a fresh enter.
    log.clear();
    // With the old hook in place the prop would switch itself off again at the new enter.
    prop.GetComponent<Recorder>()->react = nullptr;
    // After one second B is near 2 - 4 = -2 and A near 2, so at this place the prop overlaps B
    // alone.
    prop.GetTransform().SetPosition({X(b), 0, 0});
    prop.SetActive(true);
    app.RunFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"B TriggerEnter Prop", "Prop TriggerEnter B"}));
}

TEST_F(PhysicsSystemTest, OtherObjectDestroyedAtOnceDuringDeliveryIsNotCalled) {
    GameObject& hole = Block("Hole", {0, 0, 0}, true);
    Pawn("Pawn", {-2, 0, 0}, {4, 0, 0});
    hole.GetComponent<Recorder>()->react = [&](const char*, Collider& other) {
        // Destroys the pawn in the middle of the delivery, while its own enter for the same pair
        // is still due. That call must be skipped, since its receiver no longer exists.
        scene.DestroyImmediate(other.GetGameObject());
    };
    app.RunSeconds(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"Hole TriggerEnter Pawn"}));
    EXPECT_EQ(scene.Find("Pawn"), nullptr);
    // Only rigid bodies count here. The hole has none, so nothing is left once the pawn is gone.
    EXPECT_EQ(physics.BodyCount(), 0u);
}

TEST_F(PhysicsSystemTest, KinematicTriggerMovedByItsTransformFindsAStaticBox) {
    Block("Bomb", {3, 0, 0});
    GameObject& dart = scene.CreateGameObject("Dart");
    // Box2D by itself makes no contacts between a kinematic and a static body, yet this pair has
    // to report both enter and exit.
    dart.AddComponent<RigidBody>().SetBodyType(RigidBodyType::Kinematic);
    dart.AddComponent<CircleCollider>().SetTrigger(true);
    dart.AddComponent<Recorder>(&log);
    for (int i = 0; i < 60; ++i) {
        // The transform is set before the tick, so that the tick sees the new place. Steps of 0.1
        // are small against the unit box, so the dart cannot skip over it; the last one puts it at
        // 59 * 0.1 = 5.9.
        dart.GetTransform().SetPosition({i * 0.1f, 0, 0});
        app.Tick();
    }
    EXPECT_NEAR(X(dart), 5.9f, 1e-4f);  // kinematic: not pushed back
    EXPECT_EQ(log, (std::vector<std::string>{"Bomb TriggerEnter Dart", "Dart TriggerEnter Bomb",
                                             "Bomb TriggerExit Dart", "Dart TriggerExit Bomb"}));
}

TEST_F(PhysicsSystemTest, TransformsMovedByGameCodeMoveTheirBodies) {
    GameObject& pawn = Pawn("Pawn", {0, 0, 0}, {3, 0, 0});
    GameObject& block = Block("Block", {10, 0, 0});
    app.RunFrames(2);
    // The block has no rigid body, so its collider has to follow the transform directly. If it
    // stayed at x = 10, the pawn would run on to about 4.5 and not stop at 1.
    block.GetTransform().SetPosition({2, 0, 0});
    app.RunSeconds(1.5);
    EXPECT_NEAR(X(pawn), 1.0f, 0.03f);
    // This goes the other way: the body is placed and the transform follows within the next frame.
    // At z = 5 the pawn is clear of the block, so it moves again at its full speed of 3.
    pawn.GetComponent<RigidBody>()->SetPosition({0, 0, 5});
    app.RunFrames(1);
    EXPECT_NEAR(pawn.GetTransform().Position().z, 5.0f, 1e-4f);
    EXPECT_GT(X(pawn), 0.0f);
    EXPECT_NEAR(pawn.GetComponent<RigidBody>()->Velocity().x, 3.0f, 1e-4f);
}

TEST_F(PhysicsSystemTest, ColliderMovesOntoALaterRigidBodyAndBackToAStaticOne) {
    // Templates may list the collider before the body.
    GameObject& pawn = scene.CreateGameObject("Pawn");
    auto& circle = pawn.AddComponent<CircleCollider>();
    // With no body around, the collider is static until the next lines add one and it moves over.
    EXPECT_EQ(circle.AttachedRigidBody(), nullptr);
    auto& rb = pawn.AddComponent<RigidBody>();
    EXPECT_EQ(circle.AttachedRigidBody(), &rb);
    // Checks the Box2D side as well, as the fixture itself must have moved and not just the
    // pointer to the component.
    EXPECT_EQ(circle.Fixture()->GetBody(), rb.Body());
    pawn.AddComponent<Driver>().velocity = {3, 0, 0};
    app.RunSeconds(0.5);
    const float moved = X(pawn);
    EXPECT_GT(moved, 1.0f);
    scene.Destroy(rb);
    // Destroy, unlike DestroyImmediate, leaves the removal to the frame that follows. One frame is
    // enough, and Driver needs its RigidBody whenever it updates.
    app.RunFrames(1);
    // Asserted and not just expected, because the lines below use the pointer.
    ASSERT_NE(circle.Fixture(), nullptr);
    EXPECT_EQ(circle.AttachedRigidBody(), nullptr);
    EXPECT_EQ(circle.Fixture()->GetBody()->GetType(), b2_staticBody);
    EXPECT_NEAR(circle.Fixture()->GetBody()->GetPosition().x, X(pawn), 1e-4f);
    // The static body that now carries the collider is not counted, so there are no bodies but one
    // collider.
    EXPECT_EQ(physics.BodyCount(), 0u);
    EXPECT_EQ(physics.ColliderCount(), 1u);
}

TEST_F(PhysicsSystemTest, RotatedBlockTurnsItsBox) {
    // A 4 x 0.5 wall turned by 90 degrees about y spans z instead of x.
    GameObject& wall = scene.CreateGameObject("Wall");
    wall.GetTransform().SetPosition({2, 0, 0});
    wall.GetTransform().SetEulerAngles({0, 90, 0});
    wall.AddComponent<BoxCollider>().SetSize({4, 1, 0.5f});
    // At z = 1.5 the pawn meets the wall only if the box is turned: it then covers z from -2 to 2,
    // but unturned it would cover only -0.25 to 0.25.
    GameObject& pawn = Pawn("Pawn", {0, 0, 1.5f}, {3, 0, 0});
    app.RunSeconds(1.5);
    // The radius of 0.5 is taken off that face at 1.75, which leaves 1.25.
    EXPECT_NEAR(X(pawn), 1.25f, 0.03f);  // the wall's face at x = 2 - 0.25
}

TEST(PhysicsComponentsTest, TemplateFieldsReachTheComponents) {
    ComponentRegistry registry;
    RegisterPhysicsComponents(registry);
    // A failed ASSERT leaves only this lambda, not the test, and it compiles here because the
    // lambda returns nothing.
    auto set = [&](const char* type, Component& c, const char* field, nlohmann::json value) {
        const ComponentType* t = registry.Find(type);
        ASSERT_NE(t, nullptr);
        const ComponentType::Setter* setter = t->FindField(field);
        ASSERT_NE(setter, nullptr) << field;
        (*setter)(c, value);
    };
    // The component belongs to no game object yet, so the setters may only store values, and the
    // body or fixture has to be made later.
    auto rb = registry.Find("RigidBody")->Create();
    set("RigidBody", *rb, "bodyType", "Kinematic");
    set("RigidBody", *rb, "fixedRotation", true);
    EXPECT_EQ(static_cast<RigidBody&>(*rb).BodyType(), RigidBodyType::Kinematic);
    EXPECT_TRUE(static_cast<RigidBody&>(*rb).FixedRotation());
    // An unknown enum name is an error and does not fall back to a default type.
    EXPECT_THROW(set("RigidBody", *rb, "bodyType", "Floating"), FieldError);

    auto box = registry.Find("BoxCollider")->Create();
    set("BoxCollider", *box, "isTrigger", true);
    set("BoxCollider", *box, "size", nlohmann::json::array({2, 1, 3}));
    EXPECT_TRUE(static_cast<BoxCollider&>(*box).IsTrigger());
    // The size keeps all three numbers, including the height, which the simulation does not use.
    EXPECT_EQ(static_cast<BoxCollider&>(*box).Size(), Vector3(2, 1, 3));

    auto circle = registry.Find("CircleCollider")->Create();
    set("CircleCollider", *circle, "radius", 0.4);
    set("CircleCollider", *circle, "center", nlohmann::json::array({0, 0, 1}));
    EXPECT_FLOAT_EQ(static_cast<CircleCollider&>(*circle).Radius(), 0.4f);
    EXPECT_EQ(static_cast<CircleCollider&>(*circle).Center(), Vector3(0, 0, 1));
    EXPECT_THROW(set("CircleCollider", *circle, "radius", "big"), FieldError);
}

TEST_F(PhysicsSystemTest, TemplatesBuildBodiesAndTriggersOnEveryInstance) {
    ComponentRegistry registry;
    RegisterPhysicsComponents(registry);
    // The layer is added before the template is parsed, so that the name "RoleLayer" can be
    // resolved to this index.
    const int role = scene.Layers().Add("RoleLayer");
    TemplateLoader loader(registry, scene.Layers());
    auto pawn = loader.Parse(R"({"name": "Role", "layer": "RoleLayer", "components": [
        {"type": "RigidBody", "fields": {"fixedRotation": true}},
        {"type": "CircleCollider", "fields": {"radius": 0.4}}],
      "children": [{"name": "Touch", "components": [
        {"type": "CircleCollider", "fields": {"isTrigger": true, "radius": 0.6}}]}]})",
                             "Role.morv");
    ASSERT_TRUE(pawn) << pawn.error;
    // The size has two numbers where three are needed, so the parse fails as a whole.
    auto bad = loader.Parse(R"({"name": "Bomb", "components": [
        {"type": "BoxCollider", "fields": {"size": [1, 1]}}]})",
                            "Bomb.morv");
    EXPECT_FALSE(bad);
    // The message leads to the place of the mistake by naming the file first and then the object.
    EXPECT_NE(bad.error.find("Bomb.morv: Bomb"), std::string::npos) << bad.error;

    GameObject& a = pawn.value->Instantiate(scene);
    GameObject& b = pawn.value->Instantiate(scene);
    for (GameObject* go : {&a, &b}) {
        auto* rb = go->GetComponent<RigidBody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_TRUE(rb->FixedRotation());
        EXPECT_EQ(go->Layer(), role);
        auto* touch =
            go->GetTransform().Find("Touch")->GetGameObject().GetComponent<CircleCollider>();
        EXPECT_TRUE(touch->IsTrigger());
        EXPECT_FLOAT_EQ(touch->Radius(), 0.6f);
        // The touch circle sits on a child without a body, so in each instance it must join the
        // body of its own parent and not that of the other copy.
        EXPECT_EQ(touch->AttachedRigidBody(), rb);
    }
    EXPECT_NE(a.GetComponent<RigidBody>()->Body(), b.GetComponent<RigidBody>()->Body());
    EXPECT_EQ(physics.BodyCount(), 2u);
    // Each of the two instances has one body and two circles, its own and that of the child, which
    // makes 2 bodies and 4 colliders.
    EXPECT_EQ(physics.ColliderCount(), 4u);
}

}  // namespace
}  // namespace engine
