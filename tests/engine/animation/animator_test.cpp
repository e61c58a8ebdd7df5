/*
 * Runs Animator components inside a real Application and Scene and checks the pose they write,
 * their state changes and the calls to a state's behaviour. The fixture registers the behaviour
 * and the component type, builds a model with a Body child and gives it the controller through the
 * registered field setter; the tests then advance whole frames of 1/60 s. What the behaviour does
 * comes back through a log shared with the fixture.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/animation_components.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_system.h"
#include "engine/animation/state_behaviour_registry.h"
#include "engine/asset/component_registry.h"
#include "engine/asset/component_type_builder.h"
#include "engine/asset/template_loader.h"
#include "engine/core/application.h"
#include "engine/core/json_text.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

// Ends the frozen state near the end of its clip, as the game's ActionDone does, and keeps a
// log of the behaviour calls.
class FreezeDone : public StateMachineBehaviour {
public:
    // Static because the instances come from the registry's factory, where a test has no hold on
    // them to pass a log.
    static std::vector<std::string>* log;
    bool done = false;
    void OnStateEnter(Animator&, const AnimatorStateInfo& info) override {
        done = false;
        log->push_back("enter " + info.name);
    }
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& info) override {
        // 0.97 of the 0.5 s clip is 0.485 s, first passed in the 30th frame of the state (29/60 =
        // 0.483). The state lasts until transitions are next evaluated, so done keeps a later
        // update from logging again.
        if (info.normalizedTime > 0.97f && !done) {
            done = true;
            animator.SetBool("IsFrozen", false);
            log->push_back("done");
        }
    }
    void OnStateExit(Animator&, const AnimatorStateInfo& info) override {
        log->push_back("exit " + info.name);
    }
};
std::vector<std::string>* FreezeDone::log = nullptr;

const char* kController = R"({
  "parameters": [{"name": "IsFrozen", "type": "bool"}, {"name": "AnyTrigger", "type": "trigger"}],
  "clips": [
    {"name": "bob", "length": 1.0, "curves": [
      {"path": "Body", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [0, 1, 0]}]}]},
    {"name": "shiver", "length": 0.5, "loop": false, "curves": [
      {"path": "Body", "property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 0.5, "v": [0, 90, 0]}]},
      {"path": "Missing/Part", "property": "scale", "keys": [{"t": 0, "v": [1, 1, 1]}]}]}
  ],
  "states": [
    {"name": "idle", "clip": "bob"},
    {"name": "frozen", "clip": "shiver", "behaviours": ["FreezeDone"], "transitions": [
      {"to": "idle", "conditions": [{"parameter": "IsFrozen", "mode": "ifNot"}]}]}
  ],
  "anyState": [{"to": "frozen", "conditions": [{"parameter": "AnyTrigger"}, {"parameter": "IsFrozen"}]}]
})";

// Reads the body's height in its late update, after the animator has posed it.
class PoseReader : public Cloneable<PoseReader> {
public:
    // -1 lies outside the clip's range of 0 to 1, so a late update that did not run would show.
    float seen = -1.0f;
    void LateUpdate() override { seen = GetTransform().Find("Body")->LocalPosition().y; }
};

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreezeDone::log = &log;
        StateBehaviourRegistry::Instance().Register("FreezeDone",
                                                    [] { return std::make_unique<FreezeDone>(); });
        RegisterAnimationComponents(registry);
        body = &scene.CreateGameObject("Body", &model.GetTransform());
        auto component = registry.Find("Animator")->Create();
        (*registry.Find("Animator")->FindField("controller"))(*component,
                                                              engine::ParseJson(kController));
        animator = static_cast<Animator*>(&model.AddComponent(std::move(component)));
    }

    // Members are built in this order: scene and animators need app, and model needs scene.
    Application app;
    Scene scene{app};
    AnimatorSystem animators{app};
    ComponentRegistry registry;
    std::vector<std::string> log;
    GameObject& model = scene.CreateGameObject("Model");
    GameObject* body = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, PosesTheNamedChildBeforeTheLateUpdates) {
    auto& reader = model.AddComponent<PoseReader>();
    app.RunFrames(30);  // 0.5 s of the bob clip
    EXPECT_NEAR(body->GetTransform().LocalPosition().y, 0.5f, 1e-4f);
    // Equal to the final height only if the animator wrote the pose first; otherwise the reader
    // would have seen the frame before, 29/60.
    EXPECT_FLOAT_EQ(reader.seen, body->GetTransform().LocalPosition().y);
    animator->SetSpeed(0.5f);
    // Half speed adds 0.25 in these 30 frames to the 0.5 already run.
    app.RunFrames(30);
    EXPECT_NEAR(animator->GetCurrentStateInfo().normalizedTime, 0.75f, 1e-4f);
}

// The clip also has a curve for Missing/Part, which the model lacks; Body must still be posed.
TEST_F(AnimatorTest, FrozenRunsOnceThenItsBehaviourEndsIt) {
    app.RunFrames(3);
    animator->SetBool("IsFrozen", true);
    animator->SetTrigger("AnyTrigger");
    app.RunFrames(1);
    EXPECT_EQ(animator->GetCurrentStateInfo().name, "frozen");
    EXPECT_EQ(log, (std::vector<std::string>{"enter frozen"}));
    // With the frame that entered the state this makes 30. The bool is cleared after that frame's
    // transitions were evaluated, so the exit comes one frame later.
    app.RunFrames(29);  // 0.5 s: the clip reaches its end, the behaviour clears IsFrozen
    EXPECT_EQ(log, (std::vector<std::string>{"enter frozen", "done"}));
    // The body turns 90 degrees in 30 frames, so the tolerance of 3 is one frame's turn.
    EXPECT_NEAR(quat::EulerAngles(body->GetTransform().LocalRotation()).y, 90.0f, 3.0f);
    app.RunFrames(1);
    EXPECT_EQ(animator->GetCurrentStateInfo().name, "idle");
    EXPECT_EQ(log, (std::vector<std::string>{"enter frozen", "done", "exit frozen"}));
}

TEST_F(AnimatorTest, DisablingResetsStateAndParameters) {
    animator->SetBool("IsFrozen", true);
    animator->SetTrigger("AnyTrigger");
    app.RunFrames(2);
    ASSERT_EQ(animator->GetCurrentStateInfo().name, "frozen");
    model.SetActive(false);
    app.RunFrames(2);
    model.SetActive(true);
    // Read before another frame runs, so the reset must already be done by the time the object is
    // active again.
    EXPECT_FALSE(animator->GetBool("IsFrozen"));
    app.RunFrames(1);
    EXPECT_EQ(animator->GetCurrentStateInfo().name, "idle");
    EXPECT_EQ(animators.Count(), 1u);
}

TEST_F(AnimatorTest, ClonesShareTheControllerButNotTheState) {
    animator->SetBool("IsFrozen", true);
    animator->SetTrigger("AnyTrigger");
    app.RunFrames(1);
    // Cloned while the source is in frozen with IsFrozen set; the copy must start in idle with
    // parameters of its own.
    GameObject& copy = scene.Instantiate(model);
    auto* other = copy.GetComponent<Animator>();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Controller(), animator->Controller());
    app.RunFrames(1);
    EXPECT_EQ(animator->GetCurrentStateInfo().name, "frozen");
    EXPECT_EQ(other->GetCurrentStateInfo().name, "idle");
    EXPECT_EQ(animators.Count(), 2u);
}

TEST_F(AnimatorTest, ModelTemplateInstancesAnimateTheirOwnChildren) {
    TemplateLoader loader(registry, scene.Layers());
    const std::string text = std::string(R"({"name": "Model", "components": [
        {"type": "Animator", "fields": {"speed": 2, "controller": )") +
                             kController + R"(}}],
      "children": [{"name": "Body"}]})";
    auto model = loader.Parse(text, "Model.morv");
    ASSERT_TRUE(model) << model.error;
    // The second instance starts six frames later: 12/60 x 2 = 0.4 against 6/60 x 2 = 0.2. The
    // heights would match if the instances shared their state.
    GameObject& first = model.value->Instantiate(scene);
    app.RunFrames(6);
    GameObject& second = model.value->Instantiate(scene);
    app.RunFrames(6);
    // Speed 2: 12 and 6 frames of the one-second bob clip.
    EXPECT_NEAR(first.GetTransform().Find("Body")->LocalPosition().y, 0.4f, 1e-4f);
    EXPECT_NEAR(second.GetTransform().Find("Body")->LocalPosition().y, 0.2f, 1e-4f);
    // The fixture's own model is the third.
    EXPECT_EQ(animators.Count(), 3u);
}

TEST(AnimationComponentsTest, BadControllerIsAFieldErrorNamingThePlace) {
    ComponentRegistry registry;
    RegisterAnimationComponents(registry);
    auto c = registry.Find("Animator")->Create();
    // The setter reports bad input by throwing; the JSON parses, but the state's speed is text
    // rather than a number.
    const auto& setter = *registry.Find("Animator")->FindField("controller");
    try {
        setter(*c, engine::ParseJson(R"({"states": [{"name": "a", "speed": "fast"}]})"));
        FAIL() << "no error";
    } catch (const FieldError& e) {
        EXPECT_STREQ(e.what(), "controller.states[0].speed: expected a number");
    }
}

}  // namespace
}  // namespace engine
