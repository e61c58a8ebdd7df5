/*
 * Drives the UI manager through opening, covering, refocusing, closing and shutdown, and compares
 * the exact order of callbacks. Small layout files in a temporary directory become game objects
 * through FormHelper, and the forms and group helpers on them write to one shared journal.
 * OpenUIForm only starts a load; Frame then updates resources, the manager and events, after which
 * the form is open and its event delivered. Take empties the journal, so each comparison covers
 * what happened since the previous one.
 */
#include "framework/ui/ui_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "engine/scene/scene.h"
#include "framework/ui/ui_events.h"

namespace {

namespace fs = std::filesystem;
using framework::UIManager;

// Global because forms are created by AddComponent and have no link to the fixture. SetUp must
// point it at `lines` before a form or group helper logs.
std::vector<std::string>* uiJournal = nullptr;

// Writes every callback as "<form asset name>.<callback>".
class RecordingForm : public engine::Cloneable<RecordingForm, framework::UIFormLogic> {
public:
    void OnInit(const std::any&) override { Log("init"); }
    void OnOpen(const std::any&) override { Log("open"); }
    void OnClose(bool, const std::any&) override { Log("close"); }
    void OnPause() override { Log("pause"); }
    void OnResume() override { Log("resume"); }
    void OnCover() override { Log("cover"); }
    void OnReveal() override { Log("reveal"); }
    void OnRefocus(const std::any&) override { Log("refocus"); }
    void OnDepthChanged(int group, int depth) override {
        Log("depth " + std::to_string(group) + " " + std::to_string(depth));
    }

private:
    // The object's name comes from the layout's "name", which is why the lines read "A.open" and
    // not the asset path.
    void Log(const std::string& what) { uiJournal->push_back(GetGameObject().Name() + "." + what); }
};

// Builds forms straight from the layout's JSON and counts in `made` how many were built, so that a
// reused instance can be told from a new one.
class FormHelper : public framework::IUIFormHelper {
public:
    explicit FormHelper(engine::Scene& scene) : scene_(scene) {}
    engine::GameObject* InstantiateUIForm(const framework::Asset& asset,
                                          framework::UIGroup&) override {
        ++made;
        auto& object = scene_.CreateGameObject(asset.tree->at("name").get<std::string>());
        // A layout with "logic" set to false yields an object without form logic, which the
        // manager has to treat as a failed open.
        if (asset.tree->value("logic", true)) {
            object.AddComponent<RecordingForm>();
        }
        return &object;
    }
    framework::UIFormLogic* GetUIFormLogic(engine::GameObject& instance) override {
        return instance.GetComponent<framework::UIFormLogic>();
    }
    void ReleaseUIForm(engine::GameObject& instance) override { scene_.DestroyImmediate(instance); }
    int made = 0;

private:
    engine::Scene& scene_;
};

class RecordingGroupHelper : public framework::IUIGroupHelper {
public:
    void SetDepth(int depth) override { uiJournal->push_back("group " + std::to_string(depth)); }
};

class UIManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // Has to come before AddUIGroup, which already writes "group 10" through the group helper.
        uiJournal = &lines;
        fs::create_directories(root / "UI");
        for (const char* name : {"A", "B", "C"}) {
            std::ofstream(root / "UI" / (std::string(name) + ".morv"))
                << "{\"name\": \"" << name << "\"}";
        }
        std::ofstream(root / "UI" / "Bare.morv") << R"({"name": "Bare", "logic": false})";
        // The factory must be in place before the group is added, or "Main" would not get a
        // recording helper.
        ui.SetGroupHelperFactory(
            [](const std::string&, int) { return std::make_unique<RecordingGroupHelper>(); });
        ASSERT_TRUE(ui.AddUIGroup("Main", 10));
        // Ids are kept in order of delivery, so a test can check the sequence as well as the
        // number of events.
        for (int id : {framework::OpenUIFormSuccessEventArgs::EventId,
                       framework::OpenUIFormFailureEventArgs::EventId,
                       framework::CloseUIFormCompleteEventArgs::EventId}) {
            events.Subscribe(id, [this](void*, const framework::GameEventArgs& e) {
                delivered.push_back(e.Id());
            });
        }
    }
    void TearDown() override { fs::remove_all(root); }
    void Frame() {
        resources.Update();
        ui.Update(1.0f / 60, 1.0f / 60);
        events.Update();
    }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    // Runs one Frame, so the form is already open, or has failed, when the serial is returned.
    int Open(const std::string& name, bool pauseCovered = false) {
        const int serial = ui.OpenUIForm("Assets/UI/" + name + ".morv", "Main", {}, pauseCovered);
        Frame();
        return serial;
    }

    fs::path root = fs::temp_directory_path() /
                    ("blastgrid_ui_" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Declared before `scene` and `ui` so that it is destroyed after them, and a callback during
    // their destruction still has a journal to write to.
    std::vector<std::string> lines;
    engine::Application app;
    engine::Scene scene{app};
    FormHelper helper{scene};
    framework::EventPool events;
    framework::ResourceManager resources{root};
    UIManager ui{resources, events, helper};
    std::vector<int> delivered;
};

TEST_F(UIManagerTest, StackingFormsCallsDepthCoverAndPauseInOrder) {
    EXPECT_EQ(Take(), std::vector<std::string>{"group 10"});
    const int a = Open("A");
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.init", "A.open", "A.depth 10 0", "A.resume",
                                                "A.reveal"}));
    const int b = Open("B");
    // B lands on top at depth 1 while A stays at 0 and gets no depth line. A is covered but not
    // paused, because B was opened without pauseCovered.
    EXPECT_EQ(Take(), (std::vector<std::string>{"B.init", "B.open", "B.depth 10 1", "B.resume",
                                                "B.reveal", "A.cover"}));
    // Closing calls back at once, without a Frame. A was not paused, so it is revealed without a
    // resume.
    ui.CloseUIForm(b);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B.close", "A.reveal"}));
    const int c = Open("C", true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"C.init", "C.open", "C.depth 10 1", "C.resume",
                                                "C.reveal", "A.cover", "A.pause"}));
    // A moves from depth 0 to 1 and C from 1 to 0. A had been paused, so it resumes; C is covered
    // but not paused, since A was opened without pauseCovered. The refocus callback comes last.
    ui.RefocusUIForm(a);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A.depth 10 1", "A.resume", "A.reveal",
                                                "C.depth 10 0", "C.cover", "A.refocus"}));
    // A new group depth is passed on to the forms from the top down, and their own depths 1 and 0
    // stay as they were.
    ui.GetUIGroup("Main")->SetDepth(9);
    EXPECT_EQ(Take(), (std::vector<std::string>{"group 9", "A.depth 9 1", "C.depth 9 0"}));
    EXPECT_EQ(ui.GetUIForm(c)->DepthInUIGroup(), 0);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
}

TEST_F(UIManagerTest, OpensOnALaterFrameAndReusesClosedInstances) {
    const int first = ui.OpenUIForm("Assets/UI/A.morv", "Main");
    EXPECT_GT(first, 0);
    EXPECT_TRUE(ui.IsLoadingUIForm(first));
    EXPECT_EQ(ui.GetUIForm(first), nullptr);
    Frame();
    ASSERT_NE(ui.GetUIForm(first), nullptr);
    engine::GameObject* object = ui.GetUIForm(first)->Handle();
    ui.CloseUIForm(first);
    // The closed object is deactivated and not destroyed, which is what lets the next open take it
    // up again.
    EXPECT_FALSE(object->ActiveSelf());
    const int second = Open("A");
    ASSERT_NE(ui.GetUIForm(second), nullptr);
    EXPECT_EQ(ui.GetUIForm(second)->Handle(), object);
    EXPECT_EQ(helper.made, 1);
    // Init runs once per instance, not once per open.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "A.init"), 1);
    EXPECT_EQ(delivered, (std::vector<int>{framework::OpenUIFormSuccessEventArgs::EventId,
                                           framework::CloseUIFormCompleteEventArgs::EventId,
                                           framework::OpenUIFormSuccessEventArgs::EventId}));
}

TEST_F(UIManagerTest, ClosingAFormStillLoadingCancelsIt) {
    const int serial = ui.OpenUIForm("Assets/UI/A.morv", "Main");
    ui.CloseUIForm(serial);
    // Two frames give the cancelled load time to finish, and still no event of the three kinds
    // arrives.
    Frame();
    Frame();
    EXPECT_FALSE(ui.HasUIForm(serial));
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(lines, std::vector<std::string>{"group 10"});
}

TEST_F(UIManagerTest, FailuresAreReportedOnALaterFrame) {
    EXPECT_EQ(ui.OpenUIForm("Assets/UI/A.morv", "NoGroup"), 0);
    const int missing = ui.OpenUIForm("Assets/UI/Missing.morv", "Main");
    const int bare = ui.OpenUIForm("Assets/UI/Bare.morv", "Main");
    EXPECT_TRUE(delivered.empty());
    Frame();
    EXPECT_FALSE(ui.HasUIForm(missing));
    EXPECT_FALSE(ui.HasUIForm(bare));
    // One failure is for the missing file and one for the layout without logic. The unknown group
    // gave serial 0 and no event.
    EXPECT_EQ(delivered, (std::vector<int>{framework::OpenUIFormFailureEventArgs::EventId,
                                           framework::OpenUIFormFailureEventArgs::EventId}));
}

TEST_F(UIManagerTest, FormDestroyedFromOutsideIsSurvivedAndReplaced) {
    const int first = Open("A");
    const int second = Open("B");
    // Destroys the object behind the manager's back, so the manager still lists a form whose
    // object is gone.
    scene.DestroyImmediate(*ui.GetUIForm(first)->Handle());
    Take();
    ui.CloseUIForm(second);  // the refresh skips the dead form
    ui.CloseUIForm(first);
    // Closing the dead form writes no callback.
    EXPECT_EQ(Take(), std::vector<std::string>{"B.close"});
    const int again = Open("A");
    ASSERT_NE(ui.GetUIForm(again), nullptr);
    // A, B and a second A: the destroyed instance can't be reused, so the third open builds a new
    // one.
    EXPECT_EQ(helper.made, 3);
}

TEST_F(UIManagerTest, CloseAllAndShutdownCloseEveryForm) {
    Open("A");
    Open("B");
    ui.CloseAllLoadedUIForms();
    EXPECT_TRUE(ui.GetAllLoadedUIForms().empty());
    Open("C");
    Take();
    ui.Shutdown();
    // A and B were closed before, so shutdown closes C alone and then the group is gone too.
    EXPECT_EQ(Take(), std::vector<std::string>{"C.close"});
    EXPECT_FALSE(ui.HasUIGroup("Main"));
}

}  // namespace
