/*
 * Records lifecycle calls in a shared log and compares the log with the exact order expected, for
 * components that are added, enabled, deactivated, cloned, destroyed or unloaded. Probe does the
 * recording; small components declared inside the tests act from within a frame, where timing
 * matters. Awake, OnEnable and OnDisable follow directly from the change that causes them, while
 * Start and the updates wait for a frame. A plain Destroy waits for the end of a frame, whereas
 * DestroyImmediate and Unload act at once. Tests often clear the log after their setup, so that
 * only the calls under test are compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/scene/scene.h"

namespace {

using namespace engine;
using Log = std::vector<std::string>;

// Writes every lifecycle call as "<label>.<call>".
class Probe : public Cloneable<Probe> {
public:
    Probe() = default;
    // The log is borrowed and has to outlive the component, whose OnDisable and OnDestroy write to
    // it during teardown.
    Probe(Log* log, std::string label) : label_(std::move(label)), log_(log) {}

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        if (logUpdates)
            Note("Update");
    }
    void FixedUpdate() override {
        if (logUpdates)
            Note("FixedUpdate");
    }
    void LateUpdate() override {
        if (logUpdates)
            Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    // Off by default, so tests that run frames for other reasons see only the one-time calls and
    // the enable and disable calls in their log.
    bool logUpdates = false;
    std::string label_;

private:
    void Note(const char* what) { log_->push_back(label_ + "." + what); }
    Log* log_ = nullptr;
};

class SceneTest : public ::testing::Test {
protected:
    Log log;  // outlives the scene, whose teardown still writes to it
    Application app;
    // Built from the application, so declared after it and destroyed before it.
    Scene scene{app};
};

TEST_F(SceneTest, AddComponentOnActiveObjectAwakesEnablesAndStartsBeforeFirstUpdate) {
    GameObject& obj = scene.CreateGameObject("A");
    Probe& p = obj.AddComponent<Probe>(&log, "a");
    p.logUpdates = true;
    EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable"}));
    app.Tick();  // 1/60 s: no fixed step yet
    app.Tick();  // a fixed step is due
    // Start comes once, ahead of the first Update. In the second frame the due FixedUpdate falls
    // between Update and LateUpdate.
    EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update",
                        "a.FixedUpdate", "a.LateUpdate"}));
}

TEST_F(SceneTest, InactiveObjectDefersAwakeUntilActivatedAndDisableEnableFollowHierarchy) {
    GameObject& parent = scene.CreateGameObject("P");
    GameObject& child = scene.CreateGameObject("C", &parent.GetTransform());
    parent.SetActive(false);
    // The child's own flag is on, but its parent is off, so the component is attached without
    // being awakened, and running a frame does not change that.
    child.AddComponent<Probe>(&log, "c");
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());
    app.Tick();
    EXPECT_TRUE(log.empty());

    // Activation awakens and enables the component inside the call; only Start is left for the
    // next frame.
    parent.SetActive(true);
    EXPECT_EQ(log, (Log{"c.Awake", "c.OnEnable"}));
    app.Tick();
    // Switching off and on again repeats OnDisable and OnEnable, but not Awake.
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(log, (Log{"c.Awake", "c.OnEnable", "c.Start", "c.OnDisable", "c.OnEnable"}));
}

TEST_F(SceneTest, DisabledComponentIsNotStartedOrUpdatedUntilEnabled) {
    GameObject& obj = scene.CreateGameObject("A");
    Probe& p = obj.AddComponent<Probe>(&log, "a");
    p.logUpdates = true;
    // Awake and OnEnable have already run inside AddComponent, so disabling adds OnDisable and
    // leaves Start pending for as long as the component is off.
    p.SetEnabled(false);
    app.RunFrames(3);
    EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable", "a.OnDisable"}));
    EXPECT_FALSE(p.IsActiveAndEnabled());
    log.clear();
    p.SetEnabled(true);
    app.Tick();
    // The pending Start runs in the first frame after enabling, still ahead of Update. A fixed
    // step also happens to be due in this frame.
    EXPECT_EQ(log, (Log{"a.OnEnable", "a.Start", "a.Update", "a.FixedUpdate", "a.LateUpdate"}));
}

TEST_F(SceneTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
    GameObject& parent = scene.CreateGameObject("P");
    GameObject& child = scene.CreateGameObject("C", &parent.GetTransform());
    parent.AddComponent<Probe>(&log, "p");
    child.AddComponent<Probe>(&log, "c");
    // A Ref turns false once its object is gone, so it can be tested after the destruction, when
    // the plain references no longer may be used.
    Ref<GameObject> parentRef(parent), childRef(child);
    // Lets both probes have their Start now, which keeps it out of the log compared below.
    app.Tick();
    log.clear();

    // Destroy from inside the frame: the object still updates until the frame ends.
    struct Destroyer : Cloneable<Destroyer> {
        GameObject* target = nullptr;
        Log* log = nullptr;
        void Update() override {
            // The target is cleared after the request, so it is made once although Update runs in
            // each frame.
            if (!target)
                return;
            GetScene().Destroy(*target);
            // The object is only marked at this point and can still be read through the pointer.
            log->push_back(target->IsDestroying() ? "requested" : "?");
            target = nullptr;
        }
        void LateUpdate() override {
            // The size is 1 only between the request and the teardown calls, so this line is
            // written once and its place in the log shows that LateUpdate comes before the
            // destruction.
            if (log->size() == 1)
                log->push_back("late update still sees it");
        }
    };
    Destroyer& d = scene.CreateGameObject("D").AddComponent<Destroyer>();
    d.target = &parent;
    d.log = &log;
    app.Tick();  // Start of the destroyer, then its Update
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    // The whole tree is disabled first, parent before child, and only then destroyed in the same
    // order.
    EXPECT_EQ(log, (Log{"requested", "late update still sees it", "p.OnDisable", "c.OnDisable",
                        "p.OnDestroy", "c.OnDestroy"}));
    // Only the object carrying the destroyer is left, which is also the single root.
    EXPECT_EQ(scene.ObjectCount(), 1u);
    EXPECT_EQ(scene.Roots().size(), 1u);
}

TEST_F(SceneTest, DestroyAfterADelayAndComponentDestroy) {
    GameObject& obj = scene.CreateGameObject("A");
    Probe& a = obj.AddComponent<Probe>(&log, "a");
    obj.AddComponent<Probe>(&log, "b");
    Ref<GameObject> ref(obj);
    Ref<Probe> aRef(a);
    // Takes away one component and leaves its object and the second probe in place.
    scene.Destroy(a);
    scene.Destroy(obj.GetTransform());  // refused: logged, nothing happens
    app.Tick();
    EXPECT_FALSE(aRef);
    ASSERT_TRUE(ref);
    EXPECT_EQ(obj.GetComponents<Probe>().size(), 1u);

    scene.Destroy(obj, 0.1f);  // requested in frame 1 (t = 0): due in frame 7 (t = 0.1)
    // Frames 2 to 6, the last at t = 5/60, about 0.083, which is still short of 0.1.
    app.RunFrames(5);
    EXPECT_TRUE(ref);
    app.Tick();
    EXPECT_FALSE(ref);
    // Destroyed at the end of the frame: Start still ran in it.
    EXPECT_EQ(log, (Log{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "a.Start", "b.Start",
                        "a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
}

TEST_F(SceneTest, ObjectsDestroyedAtOnceBeforeTheirStartAreNeverStartedTheRestAre) {
    std::vector<GameObject*> objects;
    for (const char* name : {"a", "b", "c", "d"})
        objects.push_back(&scene.CreateGameObject(name));
    for (GameObject* o : objects)
        o->AddComponent<Probe>(&log, o->Name());
    // One object from the middle and the last one are removed while all four wait for their Start,
    // so the waiting entries have to cope with gaps. No frame is needed, and the calls this logs
    // are cleared before the tick.
    scene.DestroyImmediate(*objects[1]);
    scene.DestroyImmediate(*objects[3]);
    log.clear();
    app.Tick();
    EXPECT_EQ(log, (Log{"a.Start", "c.Start"}));
}

TEST_F(SceneTest, OnDestroyRunsOnlyForAwakenedComponents) {
    GameObject& obj = scene.CreateGameObject("A");
    // Switched off before the probe is added, so its Awake never runs. Destruction then skips
    // OnDisable and OnDestroy as well.
    obj.SetActive(false);
    obj.AddComponent<Probe>(&log, "never awake");
    scene.Destroy(obj);
    app.Tick();
    EXPECT_TRUE(log.empty());
}

TEST_F(SceneTest, ComponentRoutinesStopWhenTheObjectIsDeactivatedAndCallsWhenDestroyed) {
    struct Ticker : Cloneable<Ticker> {
        Log* log = nullptr;
        // Static, with the pointer passed by value: a coroutine keeps copies of its parameters, so
        // the loop does not reach through the component.
        static Routine Loop(Log* log) {
            for (;;) {
                log->push_back("routine");
                co_await NextFrame();
            }
        }
        void Start() override {
            StartRoutine(Loop(log));
            // A delay and an interval of zero make the call run once per frame.
            InvokeRepeating(0.0f, 0.0f, [this] { log->push_back("call"); });
        }
    };
    GameObject& obj = scene.CreateGameObject("A");
    obj.AddComponent<Ticker>().log = &log;
    app.Tick();
    // Both already run in the frame whose Start set them up, the routine first.
    EXPECT_EQ(log, (Log{"routine", "call"}));
    // Deactivation ends the routine, but the repeating call goes on until the object is destroyed.
    obj.SetActive(false);
    log.clear();
    app.Tick();
    EXPECT_EQ(log, (Log{"call"}));
    // Starting a routine on an inactive object is refused.
    EXPECT_EQ(obj.GetComponent<Ticker>()->StartRoutine(Ticker::Loop(&log)), 0u);
    scene.Destroy(obj);
    app.Tick();
    // Whatever the destroying frame still wrote is dropped; the frame after it has to be silent.
    log.clear();
    app.Tick();
    EXPECT_TRUE(log.empty());
    // Being silent is not enough: the entries must also have left the application's scheduler and
    // routine lists.
    EXPECT_EQ(app.scheduler().Count(), 0u);
    EXPECT_EQ(app.routines().Count(), 0u);
}

TEST_F(SceneTest, InstantiateClonesTheTreeAndAwakesOnlyOnceItIsComplete) {
    struct SeesChild : Cloneable<SeesChild> {
        explicit SeesChild(Log* l) : log(l) {}
        Log* log;
        int value = 0;
        Ref<Transform> shield;
        void Awake() override {
            // Reports whether the children are already attached when Awake runs, which a clone
            // awakened too early would fail.
            log->push_back(GetTransform().Find("Shield") ? "child present" : "child missing");
        }
        // A copied Ref would still point into the original tree; the map exchanges it for the
        // counterpart in the copy.
        void RemapReferences(const CloneMap& map) override { shield = map.Map(shield); }
    };
    GameObject& original = scene.CreateGameObject("Pawn");
    original.SetTag("Role");
    original.SetLayer(8);
    original.GetTransform().SetLocalPosition({1, 2, 3});
    GameObject& shield = scene.CreateGameObject("Shield", &original.GetTransform());
    // Keeps the shield's probe from awakening, in the original and in the clone, so the clone logs
    // a single line.
    shield.SetActive(false);
    shield.AddComponent<Probe>(&log, "shield");
    auto& sees = original.AddComponent<SeesChild>(&log);
    sees.value = 42;
    sees.shield = Ref<Transform>(shield.GetTransform());
    log.clear();

    GameObject& holder = scene.CreateGameObject("Holder");
    holder.GetTransform().SetPosition({10, 0, 0});
    GameObject& copy = scene.Instantiate(original, &holder.GetTransform());
    EXPECT_EQ(log, (Log{"child present"}));
    EXPECT_EQ(copy.Name(), "Pawn");
    EXPECT_EQ(copy.Tag(), "Role");
    EXPECT_EQ(copy.Layer(), 8);
    EXPECT_EQ(copy.GetTransform().LocalPosition(), Vector3(1, 2, 3));
    // The local position is copied unchanged, and the holder at {10, 0, 0} moves it to {11, 2, 3}
    // in the world.
    EXPECT_EQ(copy.GetTransform().Position(), Vector3(11, 2, 3));
    Transform* copiedShield = copy.GetTransform().Find("Shield");
    ASSERT_NE(copiedShield, nullptr);
    EXPECT_NE(copiedShield, &shield.GetTransform());
    EXPECT_FALSE(copiedShield->GetGameObject().ActiveSelf());
    ASSERT_NE(copiedShield->GetGameObject().GetComponent<Probe>(), nullptr);
    EXPECT_EQ(copiedShield->GetGameObject().GetComponent<Probe>()->label_, "shield");
    auto* copiedSees = copy.GetComponent<SeesChild>();
    ASSERT_NE(copiedSees, nullptr);
    EXPECT_EQ(copiedSees->value, 42);
    // Must be the shield of the copy and not the one the original refers to.
    EXPECT_EQ(copiedSees->shield.Get(), copiedShield);

    // This form takes a world pose in place of a parent: the position replaces the original's {1,
    // 2, 3} and the copy becomes a root.
    GameObject& placed = scene.Instantiate(original, {5, 0, 5}, quat::Euler(0, 90, 0));
    EXPECT_EQ(placed.GetTransform().Position(), Vector3(5, 0, 5));
    EXPECT_EQ(placed.GetTransform().Parent(), nullptr);
}

TEST_F(SceneTest, PersistentObjectUnloadsTheRestFromItsUpdate) {
    // A restart: the entry object, which survives, tears down the level during the updates.
    struct Restarter : Cloneable<Restarter> {
        bool done = false;
        void Update() override {
            // The entry object survives and keeps updating, so without the flag it would unload
            // the scene again in each frame.
            if (done)
                return;
            done = true;
            GetScene().Unload();
        }
    };
    // Created first, so its Update comes before those of the level objects.
    GameObject& entry = scene.CreateGameObject("GameEntry");
    entry.AddComponent<Restarter>();
    scene.DontDestroyOnLoad(entry);
    for (int i = 0; i < 3; ++i) {
        Probe& p = scene.CreateGameObject("Level").AddComponent<Probe>(&log, "level");
        p.logUpdates = true;
    }
    app.Tick();
    EXPECT_EQ(scene.ObjectCount(), 1u);
    // The level objects are destroyed during the update pass and must drop out of it at once, with
    // no Update of their own.
    EXPECT_EQ(std::count(log.begin(), log.end(), "level.Update"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "level.OnDestroy"), 3);
    // One more frame shows that nothing is left behind that still refers to the destroyed objects.
    app.Tick();
}

TEST(SceneTeardown, ManyEnginesBuiltAndTornDownWithLiveObjects) {
    for (int i = 0; i < 30; ++i) {
        // Declared before the application and the scene so that it outlives both.
        Log log;
        Application app;
        {
            Scene scene(app);
            GameObject& obj = scene.CreateGameObject("A");
            obj.AddComponent<Probe>(&log, "a");
            scene.CreateGameObject("B", &obj.GetTransform()).AddComponent<Probe>(&log, "b");
            app.RunFrames(2);
            // Still five seconds away when the scene goes, so teardown has to deal with a pending
            // request.
            scene.Destroy(obj, 5.0f);
        }
        // The scene's destructor destroys live objects too, the child's OnDestroy coming last.
        EXPECT_EQ(log.back(), "b.OnDestroy");
        // The application keeps running without its scene, so nothing it still holds may point
        // there.
        app.RunFrames(2);
    }
}

TEST_F(SceneTest, UnloadKeepsObjectsMarkedDontDestroyOnLoad) {
    GameObject& keep = scene.CreateGameObject("GameEntry");
    GameObject& child = scene.CreateGameObject("Child", &keep.GetTransform());
    scene.CreateGameObject("Level").AddComponent<Probe>(&log, "level");
    // Survival is decided per root, so marking the child keeps GameEntry and the whole tree below
    // it.
    scene.DontDestroyOnLoad(child);  // marks its root
    scene.Unload();
    EXPECT_EQ(log.back(), "level.OnDestroy");
    ASSERT_EQ(scene.Roots().size(), 1u);
    EXPECT_EQ(scene.Roots()[0], &keep.GetTransform());
    // With false the marked objects go too, which leaves the scene empty.
    scene.Unload(false);
    EXPECT_EQ(scene.ObjectCount(), 0u);
}

}  // namespace
