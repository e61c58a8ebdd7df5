/*
 * Checks that a settings file has one holder at a time and that further instances move on to
 * numbered files. A lock lasts as long as its object, so tests release one by destroying it.
 */
#include "framework/settings/settings_lock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SettingsLockTest : public testing::Test {
protected:
    void TearDown() override { fs::remove_all(dir); }
    // The process id keeps parallel runs apart. The folder is not created here, so acquiring a
    // lock has to cope with its absence.
    fs::path dir = fs::temp_directory_path() / ("settings_lock_" + std::to_string(::getpid()));
};

TEST_F(SettingsLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    const fs::path file = dir / "settings.json";
    std::optional<framework::SettingsLock> first = framework::SettingsLock::Acquire(file);
    ASSERT_TRUE(first);
    // The refusal holds even within one process, not just between two.
    EXPECT_FALSE(framework::SettingsLock::Acquire(file));
    first.reset();
    EXPECT_TRUE(framework::SettingsLock::Acquire(file));
}

TEST_F(SettingsLockTest, EachFurtherInstanceTakesTheNextNumberedFile) {
    const fs::path file = dir / "config" / "settings.json";
    std::vector<framework::SettingsLock> held;
    for (const char* expected : {"settings.json", "settings-2.json", "settings-3.json"}) {
        auto lock = framework::SettingsLock::AcquireNumbered(file);
        ASSERT_TRUE(lock) << expected;
        EXPECT_EQ(lock->File(), dir / "config" / expected);
        // The lock must survive the move: if the emptied local released it at the end of the
        // round, the next round would get "settings.json" again.
        held.push_back(std::move(*lock));
    }
    // The second lets go: the next instance takes its place, not a fourth file.
    held.erase(held.begin() + 1);
    // Erasing the middle element moves the third lock into its place, so the move assignment has
    // to release the second file while still holding the third.
    auto next = framework::SettingsLock::AcquireNumbered(file);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->File(), dir / "config" / "settings-2.json");
}

}  // namespace
