#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/account.h"

// Accounts in one SQLite file (WAL journal), written on each change so that they survive a
// restart or a killed process. Every statement is prepared; no outside text becomes SQL.
// Names are unique by their key (PlayerName::Key), so look-alikes count as taken.
class AccountStore {
public:
    enum class NameResult { Ok, Taken, Failed };

    AccountStore() = default;
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    // path may be ":memory:". False, with an error line, when the database cannot be used.
    bool Open(const std::string& path);
    void Close();

    std::optional<Account> Find(std::string_view deviceId);
    // The account of a device, created on first sight.
    std::optional<Account> FindOrCreate(std::string_view deviceId);
    std::optional<Account> Get(std::uint64_t dbid);
    NameResult SetName(std::uint64_t dbid, std::string_view name);
    bool SetRole(std::uint64_t dbid, std::uint32_t roleId);
    bool SetAdRewards(std::uint64_t dbid, std::string_view day, std::uint32_t times);
    bool AddScore(std::uint64_t dbid, std::uint32_t points);
    // Named accounts, best score first, ties by age of the account.
    std::vector<Account> TopScores(int limit);

private:
    bool AddNameKeys();
    bool Exec(const char* sql);
    sqlite3_stmt* Prepare(const char* sql);
    std::optional<Account> ReadOne(sqlite3_stmt* statement);
    void LogError(const char* what) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* findDevice_ = nullptr;
    sqlite3_stmt* insertDevice_ = nullptr;
    sqlite3_stmt* getById_ = nullptr;
    sqlite3_stmt* setName_ = nullptr;
    sqlite3_stmt* setRole_ = nullptr;
    sqlite3_stmt* setAd_ = nullptr;
    sqlite3_stmt* addScore_ = nullptr;
    sqlite3_stmt* top_ = nullptr;
};
