/*
 * Checks that settings survive a save and a load, and that damaged or unwritable files are handled
 * without losing data. Each test works on a file in its own temporary folder, and a second store
 * on the same path shows what really reached the disk. Some tests write files by hand to imitate a
 * crash or corruption, and others read the captured log to see that a problem was reported.
 */
#include "framework/settings/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/log_capture.h"

namespace {

namespace fs = std::filesystem;
using framework::SettingsStore;

class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("blastgrid_settings_" +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left under the same name. The "nested" folder is not
        // created, so Save has to make it.
        fs::remove_all(dir);
        file = dir / "nested" / "settings.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        // Binary mode keeps the bytes exactly as given, which the comparison with the backup
        // depends on.
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path dir;
    fs::path file;
};

TEST_F(SettingsStoreTest, TypedValuesRoundTripThroughTheFile) {
    SettingsStore store(file);
    // A file that does not exist yet is a normal first start, so Load succeeds.
    ASSERT_TRUE(store.Load());
    store.SetBool("IsLocalModel", true);
    store.SetInt("Count", -7);
    store.SetFloat("Volume", 0.25f);
    store.SetString("Setting.Language", "Korean");
    ASSERT_TRUE(store.Save());

    SettingsStore again(file);
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(again.GetBool("IsLocalModel"));
    EXPECT_EQ(again.GetInt("Count"), -7);
    EXPECT_FLOAT_EQ(again.GetFloat("Volume"), 0.25f);
    EXPECT_EQ(again.GetString("Setting.Language"), "Korean");
    EXPECT_TRUE(again.RemoveSetting("Count"));
    EXPECT_FALSE(again.HasSetting("Count"));
}

TEST_F(SettingsStoreTest, MissingOrMistypedValuesReadAsTheDefault) {
    SettingsStore store(file);
    store.SetString("text", "yes");
    store.SetFloat("fraction", 1.5f);
    EXPECT_FALSE(store.GetBool("text", false));
    // A fraction is not cut down to fit: 1.5 read as an integer gives the default 3, not 1.
    EXPECT_EQ(store.GetInt("fraction", 3), 3);
    EXPECT_EQ(store.GetString("absent", "fallback"), "fallback");
    EXPECT_FLOAT_EQ(store.GetFloat("text", 2.0f), 2.0f);
}

TEST_F(SettingsStoreTest, CrashBetweenWriteAndRenameKeepsTheOldFile) {
    SettingsStore store(file);
    store.SetString("Setting.Language", "English");
    ASSERT_TRUE(store.Save());
    // What a crash after writing the temporary file, before the rename, leaves behind.
    Write(fs::path(file.string() + ".tmp"), "{\"Setting.Language\": \"Kor");

    SettingsStore afterCrash(file);
    // The half-written temporary file is ignored by Load, and the next Save replaces it and leaves
    // none behind.
    ASSERT_TRUE(afterCrash.Load());
    EXPECT_EQ(afterCrash.GetString("Setting.Language"), "English");
    afterCrash.SetString("Setting.Language", "Korean");
    ASSERT_TRUE(afterCrash.Save());
    SettingsStore reread(file);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.GetString("Setting.Language"), "Korean");
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST_F(SettingsStoreTest, CorruptFileIsKeptAsBackupAndTheStoreStartsEmpty) {
    // Three kinds of damage: JSON that stops early, valid JSON that is not an object, and bytes
    // that are not valid UTF-8.
    for (const std::string text : {"{\"IsLocalModel\": tru", "[1, 2]", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        // Each round needs a fresh file because the Load of the round before moved it away to the
        // backup.
        Write(file, text);
        LogCapture log;
        SettingsStore store(file);
        EXPECT_FALSE(store.Load());
        EXPECT_EQ(store.Count(), 0u);
        std::ifstream backup(file.string() + ".bak", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being read as a function
        // declaration.
        const std::string kept((std::istreambuf_iterator<char>(backup)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, text);
        EXPECT_FALSE(fs::exists(file));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Lines()[0].starts_with("warning settings file")) << log.Lines()[0];
    }
}

TEST_F(SettingsStoreTest, UnwritableFolderFailsAndSaysSo) {
    // A plain file in the folder's place makes saving fail even for a user whom permissions would
    // not stop.
    Write(dir / "blocker", "a file where a folder should be");
    SettingsStore store(dir / "blocker" / "settings.json");
    store.SetBool("x", true);
    LogCapture log;
    EXPECT_FALSE(store.Save());
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_TRUE(log.Lines().back().starts_with("error settings file")) << log.Lines().back();
}

TEST(SettingsStoreDefaultPath, FollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, since changing the variable may invalidate the pointer. Later the pointer is
    // only compared with null, so that a variable that was unset is removed again and not left
    // empty.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(SettingsStore::DefaultPath(), fs::path("/tmp/xdg-test/blastgrid/settings.json"));
    if (old) {
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
