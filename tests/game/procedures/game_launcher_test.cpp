/*
 * Checks the camera section's JSON at three stages: no follower in the scene, a follower without a
 * target, and a follower that was given a pawn.
 */
#include "game/procedures/game_launcher.h"

#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/scene/scene.h"
#include "game/ui/camera_follower.h"

namespace {

TEST(GameLauncherTest, TheCameraSectionShowsTheFollowerOrNull) {
    engine::Application app;
    engine::Scene scene(app);
    EXPECT_TRUE(GameLauncher::CameraSection(scene).is_null());
    engine::GameObject& camera = scene.CreateGameObject("GameCamera");
    camera.GetTransform().SetPosition({1, 2, 3});
    CameraFollower& follower = camera.AddComponent<CameraFollower>();
    engine::GameObject& pawn = scene.CreateGameObject("Pawn");
    nlohmann::json section = GameLauncher::CameraSection(scene);
    // The camera was placed at height 2, yet 30 is expected while x and z keep 1 and 3.
    EXPECT_EQ(section["position"], nlohmann::json({1.0f, 30.0f, 3.0f}));
    EXPECT_NEAR(section["euler"][0].get<float>(), 65.0f, 1e-3f);
    EXPECT_EQ(section["following"], false);
    follower.SetPlayerTransform(pawn);
    EXPECT_EQ(GameLauncher::CameraSection(scene)["following"], true);
}

}  // namespace
