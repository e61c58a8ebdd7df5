/*
 * Runs the whole framework on a real application and scene, with small assets written to a
 * temporary folder, and checks start, restart and shutdown. Forms, entities, the procedure and the
 * network channel each write a line into a shared journal, and the tests compare its order.
 * ProcedureEntry sets up a session on entry, so a restart repeats that work against new managers.
 * A second group checks how a device id is made, stored, overridden and validated.
 */
#include "framework/app/framework.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/asset/component_type_builder.h"
#include "engine/audio/null_audio_backend.h"
#include "framework/app/device_identity.h"
#include "framework/network/network_channel_helper.h"

namespace {

namespace fs = std::filesystem;

// The framework creates forms and entities itself, so they reach the running test's lines through
// this pointer. SetUp must set it before the framework starts, as the first entries are written
// during Start.
std::vector<std::string>* journal = nullptr;

// Created by its registered name from the component list in Box.morv, not by the tests directly.
class JournalForm : public engine::Cloneable<JournalForm, framework::UIFormLogic> {
public:
    void OnOpen(const std::any&) override { journal->push_back("form open"); }
    // The flag separates an ordinary close from one caused by the session ending, and the journal
    // keeps the two apart.
    void OnClose(bool shutdown, const std::any&) override {
        journal->push_back(shutdown ? "form close(shutdown)" : "form close");
    }
};

class JournalEntity : public framework::EntityLogic {
public:
    void OnShow(const std::any&) override { journal->push_back("entity show"); }
    void OnHide(bool shutdown, const std::any&) override {
        journal->push_back(shutdown ? "entity hide(shutdown)" : "entity hide");
    }
};

// Enough of a wire protocol for a channel that never connects.
class IdleChannelHelper : public framework::INetworkChannelHelper {
public:
    // Packets are never read here; the methods only satisfy the interface, and Shutdown is the one
    // that leaves a trace.
    int PacketHeaderLength() const override { return 4; }
    void Initialize(framework::NetworkChannel&) override {}
    void Shutdown() override { journal->push_back("channel shutdown"); }
    bool SendHeartBeat() override { return true; }
    bool Serialize(const framework::Packet&, std::vector<std::uint8_t>&) override { return false; }
    std::optional<framework::PacketHeader> DeserializePacketHeader(std::span<const std::uint8_t>,
                                                                   std::string&) override {
        return std::nullopt;
    }
    std::unique_ptr<framework::Packet> DeserializePacket(const framework::PacketHeader&,
                                                         std::span<const std::uint8_t>,
                                                         std::string&) override {
        return nullptr;
    }
};

// Puts the group's forms under one object of the scene.
class ParentGroupHelper : public framework::IUIGroupHelper {
public:
    explicit ParentGroupHelper(engine::Scene& scene)
        : scene_(scene), root_(scene.CreateGameObject("Dialog")) {}
    // A restart makes a new helper with its own Dialog object. Removing the old one here keeps two
    // of the same name from standing in the scene.
    ~ParentGroupHelper() override {
        if (root_) {
            scene_.Destroy(*root_);
        }
    }
    void SetDepth(int) override {}
    engine::Transform* FormParent() const override { return &root_->GetTransform(); }

private:
    engine::Scene& scene_;
    engine::Ref<engine::GameObject> root_;
};

class ProcedureEntry : public framework::Procedure {
public:
    ProcedureEntry(framework::Framework& fw, engine::Scene& scene) : fw_(fw), scene_(scene) {}
    void OnInit(framework::ProcedureManager&) override { journal->push_back("procedure init"); }
    // Runs once in each session, so groups, channel and subscription are made anew after a
    // restart. Each group has to exist before anything is shown in it, and the helper factory has
    // to be set before AddUIGroup needs a helper for "Dialog".
    void OnEnter(framework::ProcedureManager&) override {
        journal->push_back("procedure enter");
        fw_.Entities().AddEntityGroup("PawnEntityGroup", 60, 60, 60, 1);
        // This only asks for the entity. Its "entity show" line comes in a later frame, as does
        // the form's "form open".
        fw_.Entities().ShowEntity<JournalEntity>(1, "Assets/Entity/Role.morv", "PawnEntityGroup");
        fw_.UI().SetGroupHelperFactory([this](const std::string&, int) {
            return std::make_unique<ParentGroupHelper>(scene_);
        });
        fw_.UI().AddUIGroup("Dialog", 9);
        fw_.UI().OpenUIForm("Assets/UI/Box.morv", "Dialog");
        // Never connected; it exists so that its helper's shutdown shows up in the teardown order.
        fw_.Network().CreateNetworkChannel("main", std::make_unique<IdleChannelHelper>());
        fw_.Events().Subscribe(
            900, [](void*, const framework::GameEventArgs&) { journal->push_back("event 900"); });
    }
    void OnLeave(framework::ProcedureManager&, bool shutdown) override {
        journal->push_back(shutdown ? "procedure leave(shutdown)" : "procedure leave");
    }

private:
    framework::Framework& fw_;
    engine::Scene& scene_;
};

// A scene object that gives its subscription back as it goes, as the game's do.
class PoolWatcher : public engine::Cloneable<PoolWatcher, engine::Component> {
public:
    // Keeps the pool it subscribed to, so that OnDestroy can unsubscribe from that one and
    // recognise it.
    void Awake() override {
        pool_ = App().services().Get<framework::EventPool>();
        subscription_ = pool_->Subscribe(901, [](void*, const framework::GameEventArgs&) {});
    }
    void OnDestroy() override {
        // Compares addresses without touching the old pool. If the service is gone or is another
        // pool, pool_ may point to freed memory, so it is used only when the two match.
        const bool live = App().services().Get<framework::EventPool>() == pool_;
        journal->push_back(live ? "scene object gone, events still there"
                                : "scene object gone after the events");
        if (live) {
            pool_->Unsubscribe(901, subscription_);
        }
    }

private:
    framework::EventPool* pool_ = nullptr;
    framework::EventPool::SubscriptionId subscription_ = 0;
};

// The id has to equal the 900 that ProcedureEntry subscribes to, or the event finds no handler.
struct Event900 : framework::GameEventArgs {
    int Id() const override { return 900; }
};

class FrameworkTest : public testing::Test {
protected:
    // The assets and component types must be in place before Start, because the procedure it
    // enters asks for them at once.
    void SetUp() override {
        journal = &lines;
        fs::create_directories(root / "Entity");
        fs::create_directories(root / "UI");
        // The code asks for "Assets/Entity/Role.morv" and the file lies in root/Entity, so root
        // plays the part of the Assets folder.
        std::ofstream(root / "Entity" / "Role.morv") << R"({"name": "Role"})";
        // The object is called Panel inside the file, yet the restart test finds it as
        // "Dialog/Box", after the file's name.
        std::ofstream(root / "UI" / "Box.morv")
            << R"({"name": "Panel", "components": [{"type": "JournalForm"}]})";
        std::ofstream(root / "Scene.vexal")
            << R"({"name": "Scene", "components": [{"type": "PoolWatcher"}]})";
        registry.Register<JournalForm>("JournalForm");
        registry.Register<PoolWatcher>("PoolWatcher");
        // The callback is kept and runs again on restart, which is why it builds a new
        // ProcedureEntry each time and captures only the fixture.
        fw.Start([this](framework::Framework& f, framework::ProcedureManager& procedures) {
            procedures.AddProcedure(std::make_unique<ProcedureEntry>(f, scene));
            procedures.StartProcedure<ProcedureEntry>();
        });
    }
    void TearDown() override { fs::remove_all(root); }

    // The test's name is part of the path, so different tests do not share assets or settings.
    fs::path root = fs::temp_directory_path() /
                    ("blastgrid_fw_" +
                     std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Declared before fw and therefore destroyed after it, so lines written while the framework
    // goes still have somewhere to land. The application, scene, registry and audio that fw is
    // built on outlive it in the same way.
    std::vector<std::string> lines;
    engine::Application app;
    engine::Scene scene{app};
    engine::ComponentRegistry registry;
    engine::NullAudioBackend audio;
    framework::Framework fw{app, scene, registry, audio, root, root / "settings.json"};
};

TEST_F(FrameworkTest, RestartTearsDownInReverseOrderAndStartsAgain) {
    // Gives the entity and the form the frames they need to load; the two procedure lines were
    // already written in SetUp.
    app.RunFrames(3);
    ASSERT_EQ(lines, (std::vector<std::string>{"procedure init", "procedure enter", "entity show",
                                               "form open"}));
    // A form's root carries its asset's name and sits under its group's object.
    ASSERT_NE(scene.Find("Dialog/Box"), nullptr);
    lines.clear();

    fw.RequestRestart();
    app.Tick();
    // One tick holds both the teardown and the new start. The procedure leaves first, then
    // channel, entity and form go, and the new procedure enters. The new entity and form are still
    // loading, so their lines are missing until the next frames.
    EXPECT_EQ(lines, (std::vector<std::string>{"procedure leave(shutdown)", "channel shutdown",
                                               "entity hide(shutdown)", "form close(shutdown)",
                                               "procedure init", "procedure enter"}));
    EXPECT_EQ(fw.RestartCount(), 1);
    EXPECT_EQ(fw.Procedures().CurrentProcedureName(), "ProcedureEntry");
    // The lookup must lead to the new session's manager, not to the one just destroyed.
    EXPECT_EQ(app.services().Get<framework::EntityManager>(), &fw.Entities());

    lines.clear();
    app.RunFrames(2);
    EXPECT_EQ(lines, (std::vector<std::string>{"entity show", "form open"}));
    // The old session's subscription went with its pool; only the new one hears this.
    fw.Events().Fire(nullptr, std::make_shared<Event900>());
    app.Tick();
    // The procedure has subscribed twice by now, once per session, so a count of 2 would mean that
    // the old subscription survived.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "event 900"), 1);
}

TEST_F(FrameworkTest, RestartWaitsForTheEndOfTheFrame) {
    app.RunFrames(2);
    framework::EntityManager* before = &fw.Entities();
    fw.RequestRestart();
    // The request alone changes nothing: code still running in this frame can go on using the
    // managers it holds.
    EXPECT_EQ(&fw.Entities(), before);
    EXPECT_EQ(fw.RestartCount(), 0);
    // The restart happens inside this tick, which also clears the request so that the next tick
    // does not restart again.
    app.Tick();
    EXPECT_EQ(fw.RestartCount(), 1);
    EXPECT_FALSE(fw.RestartRequested());
}

TEST_F(FrameworkTest, ALoadedSceneGoesAtShutdownBeforeTheEventsItListensTo) {
    app.RunFrames(2);
    ASSERT_TRUE(fw.Scenes().LoadScene("Assets/Scene.vexal"));
    // Loading takes frames; the PoolWatcher in the scene must have subscribed before the shutdown
    // for the check to mean anything.
    app.RunFrames(2);
    ASSERT_TRUE(fw.Scenes().SceneIsLoaded("Assets/Scene.vexal"));
    lines.clear();
    fw.Shutdown();
    // This line is written only if the watcher's OnDestroy still found its own pool registered, so
    // scenes have to be unloaded before the event pool is removed.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "scene object gone, events still there"),
              lines.end());
    EXPECT_EQ(scene.Find("Scene"), nullptr);
}

TEST_F(FrameworkTest, ShutdownRemovesTheServices) {
    fw.Shutdown();
    EXPECT_FALSE(fw.Running());
    EXPECT_EQ(app.services().Get<framework::UIManager>(), nullptr);
    // The settings outlast the session: after Shutdown the service is still registered and is the
    // framework's own store.
    EXPECT_EQ(app.services().Get<framework::SettingsStore>(), &fw.Settings());
    // There is no expectation here; the tick only has to run with no session left.
    app.Tick();
}

}  // namespace

namespace {

TEST(DeviceIdentity, MadeOnceKeptAndOverridable) {
    const auto file = std::filesystem::temp_directory_path() / "blastgrid_device_id.json";
    // An id left by an earlier run would otherwise be in the file already.
    std::filesystem::remove(file);
    framework::SettingsStore settings(file);
    const framework::DeviceIdentity first(settings, std::nullopt);
    EXPECT_TRUE(framework::DeviceIdentity::IsValid(first.Id()));
    // A UUID in text form is 32 hex digits and 4 hyphens. Index 14 follows 8 digits, a hyphen, 4
    // digits and a hyphen, so it is the version digit, 4 for a random UUID.
    EXPECT_EQ(first.Id().size(), 36u);
    EXPECT_EQ(first.Id()[14], '4');

    // A second store on the same file stands for the next launch. The test never saves, so the
    // first identity must have written its id itself.
    framework::SettingsStore reread(file);
    reread.Load();
    EXPECT_EQ(framework::DeviceIdentity(reread, std::nullopt).Id(), first.Id());
    // The override is used for this identity only; the stored id must stay as it was, as the next
    // check shows.
    EXPECT_EQ(framework::DeviceIdentity(reread, std::string("bot-2")).Id(), "bot-2");
    EXPECT_EQ(reread.GetString(framework::DeviceIdentity::kSettingName), first.Id());
    EXPECT_NE(framework::DeviceIdentity::NewUuid(), first.Id());
    std::filesystem::remove(file);
}

// An id need not be a UUID: one letter is enough, which lets names like "bot-2" through. Empty
// text, spaces, line breaks and 65 characters are refused.
TEST(DeviceIdentity, ChecksTheShapeOfAnId) {
    EXPECT_TRUE(framework::DeviceIdentity::IsValid("a"));
    EXPECT_FALSE(framework::DeviceIdentity::IsValid(""));
    EXPECT_FALSE(framework::DeviceIdentity::IsValid("two words"));
    EXPECT_FALSE(framework::DeviceIdentity::IsValid("line\nbreak"));
    EXPECT_FALSE(framework::DeviceIdentity::IsValid(std::string(65, 'x')));
}

}  // namespace
