/*
 * Fills a game with two scenes, a shown entity and a playing sound, starts one more entity and one
 * more sound, and checks that a single UnloadSceneClear ends them all. The first batch needs
 * frames to finish loading, while the second must see no frame before the clear.
 */
#include "game/procedures/procedure_base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/entity/entity_logic.h"
#include "tests/game/services/game_host.h"

namespace {

class Thing : public framework::EntityLogic {};

class Leaving final : public ProcedureBase {};

TEST(ProcedureBaseTest, UnloadSceneClearLeavesNoSoundEntityOrScene) {
    GameHost host;
    const std::filesystem::path assets = host.AssetDir();
    std::filesystem::create_directories(assets / "Scenes");
    std::filesystem::create_directories(assets / "Entity");
    std::ofstream(assets / "Scenes" / "Arena.vexal") << R"({"name": "Arena"})";
    std::ofstream(assets / "Scenes" / "Sky.vexal") << R"({"name": "Sky"})";
    // Requests below name these files with an "Assets/" prefix, which stands for the host's asset
    // directory.
    std::ofstream(assets / "Entity" / "Thing.morv") << R"({"name": "Thing"})";
    host.StartServices();
    framework::Framework& fw = host.Framework();
    fw.Entities().AddEntityGroup("PawnEntityGroup", 60, 60, 60, 1);
    fw.Sound().AddSoundGroup("UI", 2);
    fw.Scenes().LoadScene("Assets/Scenes/Arena.vexal");
    fw.Scenes().LoadScene("Assets/Scenes/Sky.vexal");
    fw.Entities().ShowEntity<Thing>(1, "Assets/Entity/Thing.morv", "PawnEntityGroup");
    const int playing = fw.Sound().PlaySound("Assets/ProjectRes/Sounds/bgm.mp3", "UI");
    host.Frames(3);
    // Without these asserts the checks after the clear would also pass on a game where nothing had
    // loaded.
    ASSERT_TRUE(fw.Entities().HasEntity(1));
    ASSERT_EQ(fw.Scenes().GetLoadedSceneAssetNames().size(), 2u);
    ASSERT_TRUE(fw.Sound().IsPlayingSound(playing));
    fw.Entities().ShowEntity<Thing>(2, "Assets/Entity/Thing.morv", "PawnEntityGroup");
    const int loading = fw.Sound().PlaySound("Assets/ProjectRes/Sounds/click.wav", "UI");
    ASSERT_TRUE(fw.Entities().IsLoadingEntity(2));
    ASSERT_TRUE(fw.Sound().IsLoadingSound(loading));

    Leaving().UnloadSceneClear();

    EXPECT_FALSE(fw.Sound().IsPlayingSound(playing));
    EXPECT_FALSE(fw.Sound().IsLoadingSound(loading));
    EXPECT_FALSE(fw.Entities().HasEntity(1));
    EXPECT_FALSE(fw.Entities().IsLoadingEntity(2));
    EXPECT_TRUE(fw.Scenes().GetLoadedSceneAssetNames().empty());
    // A load that survived the clear would finish during these frames and bring entity 2 up late.
    host.Frames(3);
    EXPECT_FALSE(fw.Entities().HasEntity(2)) << "a cancelled show never completes";
}

}  // namespace
