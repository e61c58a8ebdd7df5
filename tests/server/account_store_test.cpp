/*
 * Tests that AccountStore treats names differing only in invisible characters as the same name,
 * both when set through the store and when already present in an older database. Each test works
 * on its own SQLite file, which the fixture removes before and after it.
 */
#include "server/account_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace {

class AccountStoreNames : public testing::Test {
protected:
    // SQLite can leave a write-ahead log and a shared-memory file beside the database, so those go
    // too. Removing a missing file merely fails, and the result is ignored.
    void SetUp() override {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::remove((path_ + suffix).c_str());
        }
    }
    void TearDown() override { SetUp(); }

    // One file per test: ctest runs them side by side.
    const std::string path_ =
        testing::TempDir() + testing::UnitTest::GetInstance()->current_test_info()->name() + ".db";
};

TEST_F(AccountStoreNames, NamesThatDifferOnlyInInvisibleCharactersAreTaken) {
    AccountStore store;
    ASSERT_TRUE(store.Open(path_));
    const std::uint64_t a = store.FindOrCreate("device-a")->DBID;
    const std::uint64_t b = store.FindOrCreate("device-b")->DBID;
    ASSERT_EQ(store.SetName(a, "Bot1"), AccountStore::NameResult::Ok);
    EXPECT_EQ(store.SetName(b, "Bot1\u200b"), AccountStore::NameResult::Taken);
    EXPECT_EQ(store.SetName(b, "Bot2"), AccountStore::NameResult::Ok);
}

TEST_F(AccountStoreNames, ADatabaseFromBeforeNameKeysGetsThem) {
    {
        // The block ends with this connection closed, before the store opens the same file.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        // This table has no column for name keys. The ids count up from 1, so device-a is account
        // 1 and the nameless device-b is account 2.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE accounts (dbid INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " device TEXT NOT NULL UNIQUE, name TEXT UNIQUE,"
                               " role INTEGER NOT NULL DEFAULT 1,"
                               " score INTEGER NOT NULL DEFAULT 0,"
                               " ad_day TEXT NOT NULL DEFAULT '',"
                               " ad_times INTEGER NOT NULL DEFAULT 0);"
                               "INSERT INTO accounts (device, name) VALUES"
                               " ('device-a', 'Bot1\xE2\x80\x8B'), ('device-b', NULL);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    AccountStore store;
    ASSERT_TRUE(store.Open(path_));
    // The old name stays, and what it looks like is taken.
    EXPECT_EQ(store.Get(1)->Name, "Bot1\u200b");
    EXPECT_EQ(store.SetName(2, "Bot1"), AccountStore::NameResult::Taken);
    EXPECT_EQ(store.SetName(2, "Bot3"), AccountStore::NameResult::Ok);
}

}  // namespace
