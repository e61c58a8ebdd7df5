/*
 * Runs the tween helpers for transforms against a real scene, with time advanced through the
 * application. The tween manager is built from that application, so RunSeconds moves the tweens
 * along with the objects. The tests cover chaining by completion, a single axis, speed in place of
 * duration, and what happens when the object a tween belongs to is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/transform_tweens.h"

namespace engine {
namespace {

class TransformTweensTest : public ::testing::Test {
protected:
    Application app;
    Scene scene{app};
    // Declared last, so it is destroyed first, while the scene and the application still exist.
    TweenManager tweens{app};
};

TEST_F(TransformTweensTest, ArcOfTwoMovesChainedByCompletion) {
    // A hat thrown onto a target: up to the midpoint in 0.5 s, down onto the target in 0.1 s,
    // then destroyed.
    GameObject& hat = scene.CreateGameObject("Hat");
    const Vector3 target(4, 0, 0);
    bool landed = false;
    // The second move is created only when the first completes, so it starts from the midpoint.
    // The callbacks capture locals by reference, which must stay alive until the landing.
    TweenMove(hat.GetTransform(), Vector3(2, 3, 0), 0.5f)->OnComplete([&] {
        TweenMove(hat.GetTransform(), target, 0.1f)->OnComplete([&] {
            landed = true;
            scene.Destroy(hat);
        });
    });
    // At 0.3 of 0.5 s even a linear rise would be at 3 * 0.6 = 1.8.
    app.RunSeconds(0.3);
    EXPECT_GT(hat.GetTransform().Position().y, 1.5f);
    EXPECT_FALSE(landed);
    // 0.65 s in total, past the 0.6 s of both moves, with a few frames to spare for the deferred
    // Destroy.
    app.RunSeconds(0.35);
    EXPECT_TRUE(landed);
    EXPECT_EQ(scene.Find("Hat"), nullptr);
}

TEST_F(TransformTweensTest, YoyoOnOneAxisLeavesTheOthersAlone) {
    GameObject& prop = scene.CreateGameObject("Prop");
    prop.GetTransform().SetPosition({3, 0, 7});
    // Axis 1 is y. Each leg takes 1 s, so y is 0.5 after one second and back at 0 after two.
    auto bob = TweenMoveAxis(prop.GetTransform(), 1, 0.5f, 1.0f);
    bob->SetLoops(-1, LoopType::Yoyo);
    app.RunSeconds(1.0);
    EXPECT_NEAR(prop.GetTransform().Position().y, 0.5f, 0.02f);
    app.RunSeconds(1.0);
    EXPECT_NEAR(prop.GetTransform().Position().y, 0.0f, 0.02f);
    EXPECT_FLOAT_EQ(prop.GetTransform().Position().x, 3.0f);
    EXPECT_FLOAT_EQ(prop.GetTransform().Position().z, 7.0f);
    bob->Kill();
    const float y = prop.GetTransform().Position().y;
    app.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(prop.GetTransform().Position().y, y);
}

TEST_F(TransformTweensTest, MoveBySpeedTakesDistanceOverSpeed) {
    GameObject& dart = scene.CreateGameObject("Dart");
    auto fly = TweenMoveBySpeed(dart.GetTransform(), Vector3(0, 0, 50), 8.0f);
    // Needed for the position check: only at constant speed is the dart at z = 8 after one second
    // of its 6.25.
    fly->SetEase(Ease::Linear);
    app.RunSeconds(1.0);
    EXPECT_NEAR(dart.GetTransform().Position().z, 8.0f, 0.2f);
    EXPECT_FLOAT_EQ(fly->Duration(), 50.0f / 8.0f);
}

TEST_F(TransformTweensTest, TweensOfADestroyedObjectStopWithoutCompleting) {
    GameObject& label = scene.CreateGameObject("Label");
    GameObject& child = scene.CreateGameObject("Child", &label.GetTransform());
    int completed = 0;
    TweenScale(child.GetTransform(), Vector3(2.0f), 1.0f)->OnComplete([&] { ++completed; });
    float alpha = 1.0f;
    // The label passed first is the owner, and its destruction ends the tween although the value
    // itself lives outside the scene.
    TweenValue<float>(
        label, [&] { return alpha; }, [&](const float& a) { alpha = a; }, 0.0f, 1.0f)
        ->SetEase(Ease::InCubic)
        .OnComplete([&] { ++completed; });
    app.RunSeconds(0.5);
    EXPECT_LT(alpha, 1.0f);
    EXPECT_GT(alpha, 0.5f);  // cubic ease-in: 1 - 0.125
    // Takes the child along, so both tweens lose their owner halfway. The second that follows
    // would have been enough for either to complete.
    scene.Destroy(label);
    app.RunSeconds(1.0);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

}  // namespace
}  // namespace engine
