/*
 * Runs a camera follower on a headless application and checks where the camera stands after
 * set-up, attaching, a height change and the pawn's destruction. Tests call the follower directly
 * for a single exact step, or let RunFrames drive it over time. The goal it moves towards is the
 * pawn's x, the camera height plus the pawn's y, and the pawn's z less zOffset.
 */
#include "game/ui/camera_follower.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace {

using engine::Vector3;

// A game camera and a pawn on a headless engine: 60 frames and 50 fixed steps a second.
class CameraFollowerTest : public ::testing::Test {
protected:
    CameraFollowerTest() {
        engine::GameObject& camera = scene.CreateGameObject("GameCamera");
        camera.GetTransform().SetPosition({3, 12, -4});
        follower = &camera.AddComponent<CameraFollower>();
        pawn.GetTransform().SetPosition({10, 0.5f, 20});
    }
    Vector3 Camera() const { return follower->GetTransform().Position(); }

    engine::Application app;
    // The scene needs app and the pawn needs the scene, so the order of these members matters.
    engine::Scene scene{app};
    engine::GameObject& pawn = scene.CreateGameObject("Pawn");
    CameraFollower* follower = nullptr;
};

TEST_F(CameraFollowerTest, SetUpAtItsHeightPitchedDownAndStillWithoutAPawn) {
    EXPECT_EQ(Camera(), Vector3(3, 30, -4));
    // Equal to the height over the tangent of the pitch: 30 / tan(65°) = 13.98923.
    EXPECT_NEAR(follower->zOffset, 13.989230f, 1e-4f);
    const Vector3 euler = follower->GetTransform().EulerAngles();
    EXPECT_NEAR(euler.x, 65.0f, 1e-3f);
    EXPECT_NEAR(euler.y, 0.0f, 1e-3f);
    EXPECT_NEAR(euler.z, 0.0f, 1e-3f);
    app.RunFrames(30);
    EXPECT_EQ(Camera(), Vector3(3, 30, -4));
    EXPECT_FALSE(follower->Following());
}

TEST_F(CameraFollowerTest, AttachedItGlidesBehindThePawnSixPercentAStep) {
    follower->SetPlayerTransform(pawn);
    EXPECT_TRUE(follower->Following());
    // Attaching jumps straight above the pawn, without zOffset; the glide back starts with the
    // next step.
    EXPECT_EQ(Camera(), Vector3(10, 30, 20));
    const Vector3 goal{10, 30.5f, 20 - 13.989230f};
    const float before = engine::vec3::Distance(Camera(), goal);
    follower->FixedUpdate();
    const float after = engine::vec3::Distance(Camera(), goal);
    // A step covers 6% of the distance left, so 94% remains.
    EXPECT_NEAR(after / before, 0.94f, 1e-4f);

    // 600 frames are 10 s, or about 500 steps; 0.94^500 leaves practically nothing of the
    // distance.
    app.RunFrames(600);
    EXPECT_NEAR(Camera().x, 10.0f, 1e-3f);
    EXPECT_NEAR(Camera().y, 30.5f, 1e-3f);
    EXPECT_NEAR(Camera().z, 20.0f - 13.989230f, 1e-3f);
}

TEST_F(CameraFollowerTest, HeightAndImmediatePlacement) {
    follower->SetPlayerTransform(pawn);
    follower->SetCameraHeight(10);
    // The height asked for plus the pawn's y: 10 + 0.5.
    EXPECT_FLOAT_EQ(follower->cameraHeight, 10.5f);
    EXPECT_EQ(Camera(), Vector3(10, 10.5f, 20));
    EXPECT_NEAR(follower->zOffset, 13.989230f, 1e-4f) << "not recomputed";
    pawn.GetTransform().SetPosition({-5, 0.5f, 7});
    follower->FollowerRoleImmediately();
    EXPECT_NEAR(Camera().x, -5.0f, 1e-5f);
    EXPECT_NEAR(Camera().y, 10.5f, 1e-5f);
    EXPECT_NEAR(Camera().z, 7.0f - 13.989230f, 1e-4f);
}

TEST_F(CameraFollowerTest, ADestroyedPawnStopsTheCameraWhereItIs) {
    follower->SetPlayerTransform(pawn);
    app.RunFrames(10);
    scene.Destroy(pawn);
    // One frame lets the destruction take effect before the position is sampled.
    app.RunFrames(1);
    const Vector3 stopped = Camera();
    app.RunFrames(30);
    EXPECT_EQ(Camera(), stopped);
    EXPECT_FALSE(follower->Following());
    follower->FollowerRoleImmediately();
    EXPECT_EQ(Camera(), stopped);
}

}  // namespace
