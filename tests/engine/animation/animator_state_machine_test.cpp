/*
 * Drives AnimatorStateMachine directly, without a scene, and checks how parameters, triggers and
 * time move it between states. Parse turns JSON text into a controller; the fixture builds a
 * machine per test from the role graph, and Step advances it and returns the resulting state's
 * name. An update looks at transitions first and then advances time in the state it ends in, which
 * is what the expected times rest on. The tests outside the fixture parse controllers of their own
 * to check exit times, curve sampling and error texts.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/animator_controller.h"
#include "engine/animation/animator_state_machine.h"
#include "engine/core/json_text.h"

namespace engine {
namespace {

// The role model's graph: idle <-> walk on IsMove, frozen and dead entered from any state on
// AnyTrigger, left when their bool clears.
const char* kRoleController = R"({
  "parameters": [
    {"name": "IsMove", "type": "bool"}, {"name": "IsFrozen", "type": "bool"},
    {"name": "IsDead", "type": "bool"}, {"name": "AnyTrigger", "type": "trigger"},
    {"name": "Speed", "type": "float", "default": 0.5}
  ],
  "clips": [
    {"name": "idle", "length": 1.0, "curves": [
      {"path": "Body", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [0, 1, 0]}]}]},
    {"name": "frozen", "length": 0.5, "loop": false}
  ],
  "states": [
    {"name": "idle", "clip": "idle", "transitions": [
      {"to": "walk", "conditions": [{"parameter": "IsMove", "mode": "if"}]}]},
    {"name": "walk", "speed": 2, "transitions": [
      {"to": "idle", "conditions": [{"parameter": "IsMove", "mode": "ifNot"}]}]},
    {"name": "frozen", "clip": "frozen", "transitions": [
      {"to": "idle", "conditions": [{"parameter": "IsFrozen", "mode": "ifNot"}]}]},
    {"name": "dead", "transitions": [
      {"to": "idle", "conditions": [{"parameter": "IsDead", "mode": "ifNot"}]}]}
  ],
  "anyState": [
    {"to": "dead", "conditions": [{"parameter": "AnyTrigger"}, {"parameter": "IsDead"}]},
    {"to": "frozen", "conditions": [{"parameter": "AnyTrigger"}, {"parameter": "IsFrozen"}]}
  ],
  "default": "idle"
})";

// Gives null on failure and puts the reason, with the path to the faulty value, in error.
std::shared_ptr<const AnimatorController> Parse(const std::string& text, std::string& error) {
    return ParseAnimatorController(engine::ParseJson(text), error);
}

class RoleMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        controller = Parse(kRoleController, error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // machine without a null check.
        ASSERT_TRUE(controller) << error;
        machine = std::make_unique<AnimatorStateMachine>(controller, nullptr);
    }
    std::string Step(float dt = 1.0f / 60.0f) {
        machine->Update(dt);
        return machine->CurrentState().name;
    }

    std::shared_ptr<const AnimatorController> controller;
    std::unique_ptr<AnimatorStateMachine> machine;
};

TEST_F(RoleMachineTest, BoolParametersMoveBetweenIdleAndWalk) {
    EXPECT_EQ(Step(), "idle");
    EXPECT_TRUE(machine->SetBool("IsMove", true));
    EXPECT_EQ(Step(), "walk");
    EXPECT_EQ(Step(), "walk");
    machine->SetBool("IsMove", false);
    EXPECT_EQ(Step(), "idle");
}

TEST_F(RoleMachineTest, AnyStateTriggerEntersFrozenFromWalkAndIsConsumed) {
    machine->SetBool("IsMove", true);
    EXPECT_EQ(Step(), "walk");
    machine->SetBool("IsFrozen", true);
    EXPECT_EQ(Step(), "walk");  // a bool alone does not leave walk
    // The any-state transition needs both conditions; the bool is already set, so the trigger
    // completes it.
    machine->SetTrigger("AnyTrigger");
    EXPECT_EQ(Step(), "frozen");
    EXPECT_EQ(Step(), "frozen");  // the trigger was used: no re-entry
    // Two steps since entry are 2/60 = 0.033 s; had the two steps in walk been carried over, it
    // would be 0.067.
    EXPECT_LT(machine->SecondsInState(), 0.05f);
    machine->SetBool("IsFrozen", false);
    EXPECT_EQ(Step(), "idle");
}

// A trigger that matches no transition stays set: here it survives a step in idle and fires once
// IsDead is true.
TEST_F(RoleMachineTest, TriggerWaitsUntilAConditionMatches) {
    machine->SetTrigger("AnyTrigger");
    EXPECT_EQ(Step(), "idle");
    machine->SetBool("IsDead", true);
    EXPECT_EQ(Step(), "dead");
    machine->SetTrigger("AnyTrigger");
    EXPECT_EQ(Step(), "dead");  // no transition to self
    machine->SetBool("IsDead", false);
    machine->ResetTrigger("AnyTrigger");
    EXPECT_EQ(Step(), "idle");
}

// Normalized time is seconds times state speed over clip length, with whole loops kept in: 1.25 is
// a quarter into the second pass. A state without a clip counts as one second long.
TEST_F(RoleMachineTest, NormalizedTimeFollowsClipLengthAndStateSpeed) {
    Step(0.25f);
    EXPECT_FLOAT_EQ(machine->CurrentStateInfo().normalizedTime, 0.25f);
    Step(1.0f);
    EXPECT_FLOAT_EQ(machine->CurrentStateInfo().normalizedTime, 1.25f);  // idle loops
    machine->SetBool("IsFrozen", true);
    machine->SetTrigger("AnyTrigger");
    Step(0.1f);  // transition, then 0.1 s of a 0.5 s clip
    EXPECT_FLOAT_EQ(machine->CurrentStateInfo().normalizedTime, 0.2f);
    machine->SetBool("IsFrozen", false);
    machine->SetBool("IsMove", true);
    // Two empty updates leave room for frozen to idle and idle to walk without adding any time to
    // walk.
    Step(0.0f);
    Step(0.0f);
    ASSERT_EQ(machine->CurrentState().name, "walk");
    Step(0.25f);  // no clip: 1 s at speed 2
    EXPECT_FLOAT_EQ(machine->CurrentStateInfo().normalizedTime, 0.5f);
}

TEST_F(RoleMachineTest, ParametersRejectUnknownNamesAndWrongTypes) {
    EXPECT_FALSE(machine->SetBool("Nope", true));
    // A trigger is no bool and a bool no trigger: the setters match the declared type as well as
    // the name.
    EXPECT_FALSE(machine->SetBool("AnyTrigger", true));
    EXPECT_FALSE(machine->SetTrigger("IsMove"));
    // Reads the default from the controller, as nothing has set Speed yet.
    EXPECT_FLOAT_EQ(machine->GetFloat("Speed"), 0.5f);
    EXPECT_TRUE(machine->SetFloat("Speed", 2.0f));
    EXPECT_FLOAT_EQ(machine->GetFloat("Speed"), 2.0f);
}

TEST(AnimatorControllerTest, ExitTimeTransitionsWaitForNormalizedTime) {
    std::string error;
    auto c = Parse(R"({"states": [
        {"name": "a", "transitions": [{"to": "b", "exitTime": 0.5}]}, {"name": "b"}]})",
                   error);
    ASSERT_TRUE(c) << error;
    AnimatorStateMachine m(c, nullptr);
    // The exit time is tested before the clock moves: the second update still sees 0.3, then
    // reaches 0.6, and it takes a third, even one of zero length, to find 0.5 passed and leave.
    m.Update(0.3f);
    m.Update(0.3f);
    EXPECT_EQ(m.CurrentState().name, "a");
    m.Update(0.0f);
    EXPECT_EQ(m.CurrentState().name, "b");
}

TEST(AnimatorControllerTest, ClipCurvesInterpolateAndHoldAtTheEnds) {
    std::string error;
    auto c = Parse(kRoleController, error);
    ASSERT_TRUE(c) << error;
    const TransformCurve& curve = c->clips[0].curves[0];
    EXPECT_EQ(curve.path, "Body");
    // The keys run from y 0 at t 0 to y 1 at t 1; outside them the nearest key's value holds.
    EXPECT_FLOAT_EQ(curve.Sample(0.5f).y, 0.5f);
    EXPECT_FLOAT_EQ(curve.Sample(-1.0f).y, 0.0f);
    EXPECT_FLOAT_EQ(curve.Sample(3.0f).y, 1.0f);
    // The looping clip of 1 s wraps 1.25 to 0.25; the 0.5 s clip without a loop stops at its end.
    EXPECT_FLOAT_EQ(c->clips[0].LocalTime(1.25f), 0.25f);
    EXPECT_FLOAT_EQ(c->clips[1].LocalTime(2.0f), 0.5f);
}

TEST(AnimatorControllerTest, BadAssetsNameThePlaceOfTheFault) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Indexes in the paths count from zero, so states[1] is the second state.
    const Case cases[] = {
        {R"({"states": []})", "controller.states: needs at least one state"},
        {R"({"states": [{"name": "a", "transitions": [{"to": "z"}]}]})",
         "controller.states[0].transitions[0].to: unknown state \"z\""},
        {R"({"states": [{"name": "a", "transitions": [{"to": "a", "conditions":
             [{"parameter": "Ghost"}]}]}]})",
         "controller.states[0].transitions[0].conditions[0].parameter: unknown parameter "
         "\"Ghost\""},
        {R"({"parameters": [{"name": "X", "type": "vector"}], "states": [{"name": "a"}]})",
         "controller.parameters[0].type: unknown type \"vector\""},
        {R"({"clips": [{"name": "c", "curves": [{"property": "colour"}]}], "states": [{"name": "a"}]})",
         "controller.clips[0].curves[0].property: unknown property \"colour\""},
        {R"({"states": [{"name": "a", "clip": "missing"}]})",
         "controller.states[0].clip: unknown clip \"missing\""},
        {R"({"states": [{"name": "a"}, {"name": "a"}]})",
         "controller.states[1].name: duplicate state \"a\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace engine
