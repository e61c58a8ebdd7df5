/*
 * Runs short scripts against a framework built on null audio, renderer and window, then checks the
 * exit status and what the script left behind. The fixture starts a procedure that logs, fires
 * event 900 and changes state in its tenth update, so waiting commands have something to find at a
 * known frame. Run parses a text and hands it to the fixture's runner, which shares the
 * application, scene, input, stick and log recorder with the test. A finished script gives 0, a
 * timed-out wait gives 3, and a command that cannot be carried out gives kExitFailure.
 */
#include "framework/automation/script_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/audio/null_audio_backend.h"
#include "engine/core/log.h"
#include "engine/render/null_renderer.h"
#include "engine/render/null_window.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"

namespace {

namespace fs = std::filesystem;

struct Ping : framework::GameEventArgs {
    // The wait tests depend on this number: 900 is waited for with success, while 901 must stay an
    // id that nothing fires.
    int Id() const override { return 900; }
};

// Logs "ready" and fires event 900 on its tenth update, then moves on.
class ProcedureCount : public framework::Procedure {
public:
    explicit ProcedureCount(framework::Framework& fw) : fw_(fw) {}
    void OnUpdate(framework::ProcedureManager& owner, float, float) override;

private:
    framework::Framework& fw_;
    // Incremented before the comparison, so the first update counts as 1. The test for equality
    // lets the log line and the event happen once.
    int updates_ = 0;
};

class ProcedureDone : public framework::Procedure {};

// Defined after ProcedureDone, because ChangeState names that type as its template argument.
void ProcedureCount::OnUpdate(framework::ProcedureManager& owner, float, float) {
    if (++updates_ == 10) {
        spdlog::info("ready after {} updates", updates_);
        // The event is only queued here. It is delivered one frame later, which is why the event
        // test ends on frame 11 and the log test on frame 10.
        fw_.Events().Fire(this, std::make_shared<Ping>());
        owner.ChangeState<ProcedureDone>();
    }
}

class ScriptRunnerTest : public testing::Test {
protected:
    // The recorder becomes the default logger's sink before the framework starts, so lines written
    // through spdlog::info from then on can be seen by wait-log and the dump.
    void SetUp() override {
        fs::create_directories(root);
        previous = spdlog::default_logger();
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("test", recorder));
        fw.Start([](framework::Framework& f, framework::ProcedureManager& procedures) {
            procedures.AddProcedure(std::make_unique<ProcedureCount>(f));
            procedures.AddProcedure(std::make_unique<ProcedureDone>());
            procedures.StartProcedure<ProcedureCount>();
        });
    }
    // The default logger is global to the process. Without restoring it, later tests would go on
    // logging into this test's recorder.
    void TearDown() override {
        spdlog::set_default_logger(previous);
        fs::remove_all(root);
    }
    // A text that does not parse fails the test with the parser's message and yields -1, so the
    // empty script is not dereferenced.
    int Run(const std::string& text) {
        std::string error;
        const auto script = framework::Script::Parse(text, error);
        EXPECT_TRUE(script) << error;
        return script ? runner.Run(*script) : -1;
    }

    // The test's name is part of the path, so tests run side by side in separate processes do not
    // delete each other's files. Members are initialised in the order written, and fw, dump and
    // runner take references to those above them, so keep that order.
    fs::path root = fs::temp_directory_path() /
                    ("blastgrid_script_" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::shared_ptr<spdlog::logger> previous;
    std::shared_ptr<framework::LogRecorder> recorder = std::make_shared<framework::LogRecorder>();
    engine::Application app;
    engine::Scene scene{app};
    engine::ComponentRegistry registry;
    engine::NullAudioBackend audio;
    framework::Framework fw{app, scene, registry, audio, root, root / "settings.json"};
    framework::StateDump dump{fw, *recorder};
    engine::ScriptedInputSource input;
    framework::ScriptedStick stick;
    engine::NullRenderer renderer;
    engine::NullWindow window;
    engine::RenderSystem render{app, renderer, window};
    framework::ScriptRunner runner{app, fw, dump, *recorder, input, stick, scene, render};
};

TEST_F(ScriptRunnerTest, PressAndTypeReachTheWidgetsAtTheirPaths) {
    engine::GameObject& panel = scene.CreateGameObject("Panel");
    engine::GameObject& confirm = scene.CreateGameObject("ConfirmBtn", &panel.GetTransform());
    engine::GameObject& field = scene.CreateGameObject("NameField", &panel.GetTransform());
    int clicks = 0;
    confirm.AddComponent<engine::Button>().AddListener([&clicks] { ++clicks; });
    auto& input = field.AddComponent<engine::InputField>();

    // The path joins object names from the root object down with slashes. The quotes keep the two
    // words together as one argument.
    EXPECT_EQ(Run("type Panel/NameField \"Ada Lovelace\"\npress Panel/ConfirmBtn\n"), 0);
    EXPECT_EQ(input.Value(), "Ada Lovelace");
    EXPECT_EQ(clicks, 1);
}

// Covers an object without a button, a path that leads nowhere and an object without an input
// field.
TEST_F(ScriptRunnerTest, PressOrTypeWithoutTheirWidgetFails) {
    engine::GameObject& label = scene.CreateGameObject("Label");
    EXPECT_EQ(Run("press Label\n"), framework::ScriptRunner::kExitFailure);
    EXPECT_EQ(Run("press Nowhere/Btn\n"), framework::ScriptRunner::kExitFailure);
    EXPECT_EQ(Run("type Label text\n"), framework::ScriptRunner::kExitFailure);
    label.AddComponent<engine::Button>();
    // The button now exists, so its inactive object is the one remaining reason for the press to
    // fail.
    label.SetActive(false);
    EXPECT_EQ(Run("press Label\n"), framework::ScriptRunner::kExitFailure)
        << "an inactive button is not pressed";
}

TEST_F(ScriptRunnerTest, ScreenshotWithoutAWindowFailsWithoutWaitingOut) {
    EXPECT_EQ(Run("screenshot " + (root / "shot.png").string() + " \n"),
              framework::ScriptRunner::kExitFailure);
    EXPECT_FALSE(fs::exists(root / "shot.png"));
}

// The log line and the state change belong to the same tenth update. The second wait is therefore
// already met when it starts and adds no frame, leaving the count at 10.
TEST_F(ScriptRunnerTest, WaitsAreMetByWhatTheFramesBring) {
    EXPECT_EQ(Run("wait-log \"ready after\" 10\nwait-procedure ProcedureDone 10\n"), 0);
    EXPECT_EQ(fw.Procedures().CurrentProcedureName(), "ProcedureDone");
    EXPECT_EQ(app.time().FrameCount(), 10u);
}

TEST_F(ScriptRunnerTest, WaitEventSeesTheDelivery) {
    EXPECT_EQ(Run("wait-event 900 10\n"), 0);
    EXPECT_EQ(app.time().FrameCount(), 11u);  // fired in frame 10, delivered in frame 11
}

TEST_F(ScriptRunnerTest, WaitThatCannotSucceedEndsWithStatus3AndSaysWhat) {
    // The first case puts a command before the wait to show that the message names the wait's own
    // line, 2, and not simply the first one.
    const std::pair<std::string, std::string> cases[] = {
        {"frames 2\nwait-log never 0.05\n",
         "[error] script line 2: timed out after 0.05 s waiting for a log line containing "
         "\"never\""},
        {"wait-event 901 0.05\n",
         "[error] script line 1: timed out after 0.05 s waiting for event 901"},
        {"wait-form Assets/UI/None.morv 0.05\n",
         "[error] script line 1: timed out after 0.05 s waiting for form Assets/UI/None.morv"},
        {"wait-entity PlayerEntity 0.05\n",
         "[error] script line 1: timed out after 0.05 s waiting for entity PlayerEntity"},
    };
    for (const auto& [text, line] : cases) {
        // The appended dump-state would create never.json if the script went on after the
        // time-out, so one check after the loop covers these cases together.
        EXPECT_EQ(Run(text + "dump-state " + (root / "never.json").string() + "\n"), 3) << text;
        EXPECT_EQ(recorder->LastLines().back(), line);
    }
    EXPECT_FALSE(fs::exists(root / "never.json"));
}

TEST_F(ScriptRunnerTest, QuitEndsTheRunBeforeLaterLines) {
    const auto file = root / "state.json";
    EXPECT_EQ(Run("frames 3\nquit\ndump-state " + file.string() + "\n"), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(app.time().FrameCount(), 3u);
}

// The stick stays held after the first script has ended and is let go by a second one, so its
// state outlives a single run.
TEST_F(ScriptRunnerTest, InputCommandsReachTheSimulatedDevices) {
    EXPECT_EQ(Run("stick 0.5 -1\nkey Return\n"), 0);
    EXPECT_TRUE(stick.Held());
    EXPECT_EQ(stick.Direction(), engine::Vector2(0.5f, -1.0f));
    EXPECT_FALSE(input.Empty());
    EXPECT_EQ(Run("stick-release\n"), 0);
    EXPECT_FALSE(stick.Held());
}

TEST_F(ScriptRunnerTest, DumpStateHoldsEveryKey) {
    const auto file = root / "state.json";
    // Twelve frames take the run past the tenth update, so the dump finds the later procedure and
    // the log line in place.
    EXPECT_EQ(Run("frames 12\ndump-state " + file.string() + "\n"), 0);
    std::ifstream in(file);
    const auto state = nlohmann::json::parse(in);
    for (const char* key : {"procedure", "language", "forms", "entities", "player", "tables",
                            "loading", "msgbox", "log", "settings"}) {
        EXPECT_TRUE(state.contains(key)) << key;
    }
    EXPECT_EQ(state["procedure"], "ProcedureDone");
    EXPECT_TRUE(state["forms"].is_array());
    EXPECT_TRUE(state["player"].is_null());
    EXPECT_EQ(state["log"].back(), "[info] ready after 10 updates");
}

// The parent directories do not exist, so the file cannot be opened. The frame count of 0 shows
// that the failed dump stopped the script before its next line.
TEST_F(ScriptRunnerTest, UnwritableDumpFailsTheRun) {
    EXPECT_EQ(Run("dump-state " + (root / "no" / "such" / "dir.json").string() + "\nframes 1\n"),
              1);
    EXPECT_EQ(app.time().FrameCount(), 0u);
}

}  // namespace
