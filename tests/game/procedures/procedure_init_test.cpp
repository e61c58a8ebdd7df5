/*
 * Follows client start-up from the choice of language to the login procedure. The language and
 * gate tests call static functions of ProcedureInit directly, with stores and flags of their own.
 * The boot tests start a GameLauncher on a headless host and step frames until ProcedureLogin is
 * current or a limit runs out. The failure tests reuse that boot after damaging one asset, and
 * expect the client to stay in ProcedureInit. Asset changes and log capture must therefore come
 * before Boot.
 */
#include "game/procedures/procedure_init.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "framework/network/network_channel.h"
#include "framework/ui/ui_form.h"
#include "game/network/network_channel_helper.h"
#include "game/procedures/game_launcher.h"
#include "game/services/build_settings.h"
#include "game/ui/msg_box_manager.h"
#include "game/ui/ui_group_helper.h"
#include "game/ui/ui_loading.h"
#include "game/ui/ui_msg_box.h"
#include "tests/game/services/game_host.h"
#include "tests/support/log_capture.h"

namespace {

using framework::Language;

// A stored supported language beats the device's. A stored value that names no language gives way
// to the device: "Klingon" on a Korean device yields Korean. A stored language that is known but
// unsupported does not: French on a Korean device yields English.
TEST(ProcedureInitLanguageTest, SettlesOnASupportedLanguage) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        Language device;
        Language expected;
        // What the store holds afterwards; nullopt means that the key must still be absent, which
        // differs from being empty.
        std::optional<std::string> storedAfter;
    };
    const Case cases[] = {
        {"stored Korean on a French device", "Korean", Language::French, Language::Korean,
         "Korean"},
        {"stored French", "French", Language::Korean, Language::English, "English"},
        {"stored nonsense on a Japanese device", "Klingon", Language::Japanese, Language::English,
         "English"},
        {"stored nonsense on a Korean device", "Klingon", Language::Korean, Language::Korean,
         "Klingon"},
        {"nothing stored, supported device", std::nullopt, Language::ChineseTraditional,
         Language::ChineseTraditional, std::nullopt},
        {"nothing stored, unsupported device", std::nullopt, Language::German, Language::English,
         "English"},
        {"stored as a number", "8", Language::English, Language::ChineseSimplified, "8"},
        {"stored empty", "", Language::Japanese, Language::English, "English"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / "blastgrid-language-settings.json";
        // Cases share one path, so a file left by an earlier case or an aborted run must not leak
        // into this one.
        std::filesystem::remove(file);
        framework::SettingsStore settings(file);
        if (c.stored) {
            // Set in memory without a save, so the second store below can find a value only if
            // SettleLanguage saved it.
            settings.SetString("Setting.Language", *c.stored);
        }
        const framework::BaseSettings base;
        EXPECT_EQ(ProcedureInit::SettleLanguage(base, c.device, settings), c.expected) << c.name;
        if (c.storedAfter) {
            EXPECT_EQ(settings.GetString("Setting.Language"), *c.storedAfter) << c.name;
        } else {
            EXPECT_FALSE(settings.HasSetting("Setting.Language")) << c.name;
        }
        // A fallback to English is saved at once; a supported language is never written.
        framework::SettingsStore reread(file);
        reread.Load();
        // The file is expected to hold the key only where English was the fallback. In the
        // "Korean" case the first store has the value, yet the file has nothing.
        EXPECT_EQ(reread.HasSetting("Setting.Language"),
                  c.expected == Language::English && c.storedAfter == "English")
            << c.name;
        std::filesystem::remove(file);
    }
}

TEST(ProcedureInitLanguageTest, TheEditorsForcedLanguageKeepsTheCurrentOne) {
    framework::SettingsStore settings(std::filesystem::temp_directory_path() /
                                      "blastgrid-unused-settings.json");
    settings.SetString("Setting.Language", "Korean");
    framework::BaseSettings base;
    base.SetEditorLanguage(Language::German);
    // The editor's German has no effect while resource mode is off, so the stored Korean wins over
    // French.
    EXPECT_EQ(ProcedureInit::SettleLanguage(base, Language::French, settings), Language::Korean);
    base.SetEditorResourceMode(true);
    // With resource mode on, the language passed in comes back as it is: neither the stored Korean
    // nor the forced German replaces it, and French is not swapped for English although it is
    // unsupported.
    EXPECT_EQ(ProcedureInit::SettleLanguage(base, Language::French, settings), Language::French);
}

TEST(ProcedureInitGateTest, OpensOnlyWhenEveryEntryIsTrue) {
    const std::map<std::string, bool> all{{"InitResourceFlag", true},
                                          {"Config.MapCfg", true},
                                          {"Config.RoleCfg", true},
                                          {"Font.SourceHanSansCN-Normal", true},
                                          {"Dictionary.English", true}};
    EXPECT_TRUE(ProcedureInit::GateOpen(all));
    // Turns off one entry at a time, so an entry that the gate overlooked would be named by its
    // key in the failure.
    for (const auto& [key, loaded] : all) {
        std::map<std::string, bool> one = all;
        one[key] = false;
        EXPECT_FALSE(ProcedureInit::GateOpen(one)) << key;
    }
}

// The whole client start on the real assets: the launcher's root object, the procedures and
// the loads, frame by frame.
class BootTest : public ::testing::Test {
protected:
    void Boot() {
        {
            // The inner block closes the stream, so the text is on disk before Load reads it. The
            // fixed English keeps the expected messages independent of the machine's language.
            std::ofstream settings(host_.AssetDir().parent_path() / "settings.json");
            settings << R"({"Setting.Language": "English"})";
        }
        host_.Framework().Settings().Load();
        // Loopback, but not where a server of another test may listen: login fails at once.
        build_.remoteSrvAddr = build_.localSrvAddr = "127.0.0.3";
        // Provided before the launcher starts, so that login finds these addresses. The services
        // keep a pointer, not a copy.
        host_.App().services().Provide(&build_);
        launcher_.emplace(host_.Framework(), host_.Scene(), host_.Registry());
        launcher_->Start();
    }

    // Frames until the procedure is `name`, at most `limit`; the frames it took.
    int RunUntil(const std::string& name, int limit) {
        int frames = 0;
        while (host_.Framework().Procedures().CurrentProcedureName() != name && frames < limit) {
            host_.Frames(1);
            ++frames;
        }
        return frames;
    }

    std::string Procedure() { return host_.Framework().Procedures().CurrentProcedureName(); }

    // The order of these members matters: they are destroyed in reverse, so the launcher goes
    // before the host it refers to, and the host before the settings its services point at.
    BuildSettings build_;
    GameHost host_;
    std::optional<GameLauncher> launcher_;
};

TEST_F(BootTest, ReachesLoginWithTablesDictionaryAndLoadingScreen) {
    LogCapture log;
    Boot();
    // Start enters the first procedure itself, and the loading screen is up before any frame has
    // run.
    EXPECT_EQ(Procedure(), "ProcedureInit");
    ASSERT_NE(GameEntry::Loading(), nullptr);
    EXPECT_TRUE(GameEntry::Loading()->Visible());
    RunUntil("ProcedureLogin", 100);
    ASSERT_EQ(Procedure(), "ProcedureLogin");

    EXPECT_EQ(GameEntry::Localization().CurrentLanguage(), Language::English);
    EXPECT_EQ(GameEntry::Localization().GetString("UIMsgBox.Disconnect"),
              "The connection to the server was lost. Press OK to reconnect.");
    EXPECT_FALSE(UIFormBase::MainFont().Empty());
    const nlohmann::json tables = GameLauncher::TablesSection();
    EXPECT_EQ(tables["MapCfg"], 1);
    EXPECT_EQ(tables["RoleCfg"], 5);
    // A table that was never entered makes at() throw, which fails the test just as a null one
    // does.
    EXPECT_NE(ProcedureInit::ConfigDict.at("MapCfg"), nullptr);
    EXPECT_TRUE(host_.Framework().UI().HasUIGroup("Dialog"));
    EXPECT_EQ(host_.Framework().UI().GetUIGroup("Main")->Depth(), 10);
    EXPECT_TRUE(host_.Framework().Entities().HasEntityGroup("BlockEntityGroup"));
    EXPECT_EQ(host_.Framework().Sound().SoundAgentCount("Space"), 10);
    EXPECT_TRUE(GameEntry::Setting().GetBool("IsLocalModel"));
    ASSERT_NE(GameEntry::InitCamera(), nullptr);
    EXPECT_EQ(GameEntry::InitCamera()->GetGameObject().Name(), "InitCamera");
    const auto* dialog =
        dynamic_cast<UIGroupHelper*>(host_.Framework().UI().GetUIGroup("Dialog")->Helper());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->CachedCanvas()->sortingOrder, 90000);
    const nlohmann::json loading = GameLauncher::LoadingSection();
    EXPECT_EQ(loading["visible"], true);
}

TEST_F(BootTest, ANetworkErrorShowsTheLocalizedBoxAndOkRestarts) {
    Boot();
    RunUntil("ProcedureLogin", 100);
    ASSERT_EQ(Procedure(), "ProcedureLogin");
    framework::NetworkChannel* channel = GameEntry::Network().CreateNetworkChannel(
        "main", std::make_unique<NetworkChannelHelper>(GameEntry::Event()));
    ASSERT_NE(channel, nullptr);
    // Text that is no address makes the connection fail without any server or network.
    channel->Connect("no address", 2800);
    // The error may take a few frames to travel from the channel to the box, so the loop waits for
    // it, but for ten frames at most.
    for (int i = 0; i < 10 && GameLauncher::MsgBoxSection().is_null(); ++i) {
        host_.Frames(1);
    }
    EXPECT_EQ(GameLauncher::MsgBoxSection(),
              "The connection to the server was lost. Press OK to reconnect.");

    const framework::UIForm* form =
        host_.Framework().UI().GetUIForm(MsgBoxManager::Instance().CurMsgBox);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetUIGroup().Name(), "Dialog");
    // The box has the same depth as the canvas of its group, 90000.
    EXPECT_EQ(dynamic_cast<UIMsgBox*>(form->Logic())->Depth(), 90000);
    const auto* dialog = dynamic_cast<UIGroupHelper*>(form->GetUIGroup().Helper());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(form->Handle()->GetTransform().Parent(), dialog->FormParent());
    // Pressing OK leads to the restart by the end of the next frame. The box is gone by then, so
    // form and dialog are not used after it.
    dynamic_cast<UIMsgBox*>(form->Logic())->okBtn->Press();
    host_.Frames(1);
    EXPECT_EQ(host_.Framework().RestartCount(), 1);
    EXPECT_EQ(Procedure(), "ProcedureInit");
    EXPECT_TRUE(GameLauncher::MsgBoxSection().is_null());
    // Start-up has to work a second time in the same process, on state left by the first run.
    RunUntil("ProcedureLogin", 100);
    EXPECT_EQ(Procedure(), "ProcedureLogin");
}

// One case of the failure test. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct MissingAsset {
    const char* name;
    const char* asset;
    // The first error line start-up writes for it; empty for none.
    const char* line;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it the struct would
// be shown as raw bytes.
void PrintTo(const MissingAsset& missing, std::ostream* out) {
    *out << missing.asset;
}

class BootFailureTest : public BootTest, public ::testing::WithParamInterface<MissingAsset> {
protected:
    // The variable belongs to the whole process, so a font case that left it set would take the
    // fonts from later tests too.
    ~BootFailureTest() override {
        if (fontConfig_) {
            unsetenv("FONTCONFIG_FILE");
        }
    }

    // Removes the asset; a font has no file anyway, so fontconfig is left with no font either.
    void Remove(const std::string& asset) {
        // Has to happen before fontconfig is first used in the boot, as it reads this variable
        // when it loads its configuration.
        if (asset.ends_with(".ttf")) {
            fontConfig_ = host_.AssetDir().parent_path() / "fonts.conf";
            std::ofstream(*fontConfig_) << "<?xml version=\"1.0\"?><fontconfig></fontconfig>\n";
            setenv("FONTCONFIG_FILE", fontConfig_->c_str(), 1);
            return;
        }
        // The prefix is cut because the directory already stands for it:
        // "Assets/ProjectRes/Config/MapCfg.bytes" becomes "ProjectRes/Config/MapCfg.bytes" below
        // it.
        std::filesystem::remove(host_.AssetDir() / asset.substr(std::string("Assets/").size()));
    }

    std::optional<std::filesystem::path> fontConfig_;
};

TEST_P(BootFailureTest, AMissingAssetKeepsTheClientLoadingAndNamesIt) {
    const MissingAsset missing = GetParam();
    Remove(missing.asset);
    LogCapture log;
    Boot();
    // Expected to run out: 200 frames are twice what the successful boot is allowed, so a client
    // still in ProcedureInit is stuck and not merely slow.
    RunUntil("ProcedureLogin", 200);
    EXPECT_EQ(Procedure(), "ProcedureInit");
    EXPECT_TRUE(GameEntry::Loading()->Visible());
    EXPECT_EQ(GameEntry::Loading()->CaptionText(), std::string("Loading failed: ") + missing.asset);
    std::vector<std::string> errors;
    for (const std::string& line : log.Lines()) {
        if (line.starts_with("error ")) {
            errors.push_back(line);
        }
    }
    // The font case expects no error line at all and is reported by the caption alone.
    // errors.front() is evaluated only when the check fails, so it is not called on an empty list.
    if (std::string(missing.line).empty()) {
        EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
        ASSERT_FALSE(errors.empty());
        // Only the first error is compared, and only its start, as further errors may follow from
        // the same loss.
        EXPECT_TRUE(errors.front().starts_with(missing.line)) << errors.front();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Assets, BootFailureTest,
    ::testing::Values(
        MissingAsset{
            "Table", "Assets/ProjectRes/Config/MapCfg.bytes",
            "error load cfg failed asset 'Assets/ProjectRes/Config/MapCfg.bytes' not found"},
        MissingAsset{"Dictionary", "Assets/ProjectRes/Localization/English.xml",
                     "error load dictionary Failure Assets/ProjectRes/Localization/English.xml"},
        MissingAsset{"Font", "Assets/ProjectRes/Font/English/SourceHanSansCN-Normal.ttf", ""}),
    [](const ::testing::TestParamInfo<MissingAsset>& info) { return info.param.name; });

// Nothing is removed here: the file exists but its content is refused. As a plain TEST_F it has no
// parameter, so GetParam must not be called.
TEST_F(BootFailureTest, ADictionaryThatDoesNotParseLogsThePathThenTheReason) {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Boot. The XML itself is well formed; its String element carries a Key and nothing else.
    std::ofstream(host_.AssetDir() / "ProjectRes/Localization/English.xml")
        << "<Dictionaries><Dictionary Language=\"English\"><String Key=\"A\"/></Dictionary>"
           "</Dictionaries>";
    LogCapture log;
    Boot();
    RunUntil("ProcedureLogin", 200);
    EXPECT_EQ(Procedure(), "ProcedureInit");
    const std::vector<std::string> lines = log.Lines();
    const auto at =
        std::find(lines.begin(), lines.end(),
                  "error load dictionary Failure Assets/ProjectRes/Localization/English.xml");
    ASSERT_NE(at, lines.end());
    // Guards the dereference below: the path could be the last line logged.
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(*(at + 1),
              "error dictionary 'Assets/ProjectRes/Localization/English.xml' could not be parsed");
}

}  // namespace
