/*
 * Checks loading and unloading of scenes from template files into a live engine scene. The manager
 * reads a template through the resource manager, has a helper create its root objects, and reports
 * outcomes through the event pool. The helper here makes one object for each name under "roots",
 * so a test can look for objects by name to see whether a scene is present. The fixture records
 * just the ids of delivered events, in order, and Frame has to run before a queued load can
 * finish.
 */
#include "framework/scene/scene_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "engine/scene/scene.h"
#include "framework/scene/scene_events.h"

namespace {

namespace fs = std::filesystem;

// One root object per name listed in the template's "roots".
class RootsHelper : public framework::ISceneHelper {
public:
    explicit RootsHelper(engine::Scene& scene) : scene_(scene) {}
    // The pointers refer to objects held by the engine scene, so the caller gets no ownership. An
    // empty "roots" list gives an empty result, which the manager treats as a failed load.
    std::vector<engine::GameObject*> InstantiateScene(const framework::Asset& asset) override {
        std::vector<engine::GameObject*> roots;
        for (const auto& name : asset.tree->at("roots")) {
            roots.push_back(&scene_.CreateGameObject(name.get<std::string>()));
        }
        return roots;
    }
    // Destroying at once, and not at some later point, is what lets a test find the object gone
    // right after UnloadScene.
    void ReleaseScene(engine::GameObject& root) override { scene_.DestroyImmediate(root); }

private:
    engine::Scene& scene_;
};

class SceneManagerTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "Scenes");
        std::ofstream(root / "Scenes" / "Game.vexal") << R"({"roots": ["Light", "Camera"]})";
        std::ofstream(root / "Scenes" / "Menu.vexal") << R"({"roots": ["Canvas"]})";
        std::ofstream(root / "Scenes" / "Empty.vexal") << R"({"roots": []})";
        // One handler serves the three ids, so the recorded list also shows the order between
        // different kinds of events.
        for (int id : {framework::LoadSceneSuccessEventArgs::EventId,
                       framework::LoadSceneFailureEventArgs::EventId,
                       framework::UnloadSceneSuccessEventArgs::EventId}) {
            events.Subscribe(id, [this](void*, const framework::GameEventArgs& e) {
                delivered.push_back(e.Id());
            });
        }
    }
    void TearDown() override { fs::remove_all(root); }
    void Frame() {
        // Loads finish in the first step, and the events they raise are handed out in the second.
        resources.Update();
        events.Update();
    }

    fs::path root = fs::temp_directory_path() /
                    ("blastgrid_scene_" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The order of these members matters: each is built from ones above it, and the reverse order
    // of destruction removes the scene manager before the helper, pool and engine scene it works
    // with.
    engine::Application app;
    engine::Scene scene{app};
    RootsHelper helper{scene};
    framework::EventPool events;
    framework::ResourceManager resources{root};
    framework::SceneManager scenes{resources, events, helper};
    std::vector<int> delivered;
};

TEST_F(SceneManagerTest, LoadsOnALaterFrameListsInOrderAndUnloads) {
    ASSERT_TRUE(scenes.LoadScene("Assets/Scenes/Menu.vexal"));
    ASSERT_TRUE(scenes.LoadScene("Assets/Scenes/Game.vexal", 0));
    // A scene that is still loading cannot be requested a second time; the refusal leaves the
    // first request in place.
    EXPECT_FALSE(scenes.LoadScene("Assets/Scenes/Game.vexal"));
    EXPECT_TRUE(scenes.SceneIsLoading("Assets/Scenes/Game.vexal"));
    EXPECT_EQ(scene.Find("Light"), nullptr);
    Frame();
    EXPECT_EQ(scenes.GetLoadedSceneAssetNames(),
              (std::vector<std::string>{"Assets/Scenes/Menu.vexal", "Assets/Scenes/Game.vexal"}));
    EXPECT_NE(scene.Find("Light"), nullptr);
    EXPECT_EQ(scenes.GetSceneRoots("Assets/Scenes/Game.vexal").size(), 2u);

    // Unloading takes effect inside the call for the objects of this scene only: "Light" is gone
    // while "Canvas" from the other scene stays. A second unload finds nothing and returns false.
    EXPECT_TRUE(scenes.UnloadScene("Assets/Scenes/Game.vexal"));
    EXPECT_EQ(scene.Find("Light"), nullptr);
    EXPECT_NE(scene.Find("Canvas"), nullptr);
    EXPECT_FALSE(scenes.UnloadScene("Assets/Scenes/Game.vexal"));
    Frame();
    EXPECT_EQ(delivered, (std::vector<int>{framework::LoadSceneSuccessEventArgs::EventId,
                                           framework::LoadSceneSuccessEventArgs::EventId,
                                           framework::UnloadSceneSuccessEventArgs::EventId}));
}

TEST_F(SceneManagerTest, UnloadCancelsALoadStillPending) {
    ASSERT_TRUE(scenes.LoadScene("Assets/Scenes/Game.vexal"));
    // Returns true although no object exists yet, because the pending request counts as something
    // to unload.
    EXPECT_TRUE(scenes.UnloadScene("Assets/Scenes/Game.vexal"));
    Frame();
    EXPECT_FALSE(scenes.SceneIsLoaded("Assets/Scenes/Game.vexal"));
    EXPECT_EQ(scene.Find("Light"), nullptr);
    // A cancelled load is silent: it raises no success, no failure and no unload event.
    EXPECT_TRUE(delivered.empty());
}

TEST_F(SceneManagerTest, MissingOrEmptyScenesRaiseTheFailureEvent) {
    ASSERT_TRUE(scenes.LoadScene("Assets/Scenes/Nowhere.vexal"));
    // This file exists and is valid JSON, but it yields no root object, so it fails just as the
    // missing one does.
    ASSERT_TRUE(scenes.LoadScene("Assets/Scenes/Empty.vexal"));
    Frame();
    Frame();
    EXPECT_TRUE(scenes.GetLoadedSceneAssetNames().empty());
    EXPECT_EQ(delivered, (std::vector<int>{framework::LoadSceneFailureEventArgs::EventId,
                                           framework::LoadSceneFailureEventArgs::EventId}));
    EXPECT_TRUE(scenes.LoadScene("Assets/Scenes/Nowhere.vexal"));  // may be tried again
}

}  // namespace
