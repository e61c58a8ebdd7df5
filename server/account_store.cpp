#include "server/account_store.h"

#include "engine/core/log.h"
#include "game/world/rules/player_name.h"

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
    dbid INTEGER PRIMARY KEY AUTOINCREMENT,
    device TEXT NOT NULL UNIQUE,
    name TEXT UNIQUE,
    name_key TEXT,
    role INTEGER NOT NULL DEFAULT 1,
    score INTEGER NOT NULL DEFAULT 0,
    ad_day TEXT NOT NULL DEFAULT '',
    ad_times INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS accounts_by_score ON accounts (score DESC, dbid);
)";

constexpr const char* kColumns = "dbid, name, role, score, ad_day, ad_times";

// Leaves a statement ready for its next use, whatever path the caller takes.
class Resetter {
public:
    explicit Resetter(sqlite3_stmt* statement) : statement_(statement) {}
    ~Resetter() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Resetter(const Resetter&) = delete;
    Resetter& operator=(const Resetter&) = delete;

private:
    sqlite3_stmt* statement_;
};

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(text),
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace

AccountStore::~AccountStore() {
    Close();
}

bool AccountStore::Open(const std::string& path) {
    Close();
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        LogError("open");
        Close();
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // WAL with NORMAL sync keeps every committed change across a killed process.
    if (!Exec("PRAGMA journal_mode=WAL;") || !Exec("PRAGMA synchronous=NORMAL;") ||
        !Exec(kSchema) || !AddNameKeys()) {
        Close();
        return false;
    }
    const std::string select = std::string("SELECT ") + kColumns + " FROM accounts ";
    findDevice_ = Prepare((select + "WHERE device = ?1;").c_str());
    insertDevice_ = Prepare("INSERT INTO accounts (device) VALUES (?1);");
    getById_ = Prepare((select + "WHERE dbid = ?1;").c_str());
    setName_ = Prepare("UPDATE accounts SET name = ?2, name_key = ?3 WHERE dbid = ?1;");
    setRole_ = Prepare("UPDATE accounts SET role = ?2 WHERE dbid = ?1;");
    setAd_ = Prepare("UPDATE accounts SET ad_day = ?2, ad_times = ?3 WHERE dbid = ?1;");
    addScore_ = Prepare("UPDATE accounts SET score = score + ?2 WHERE dbid = ?1;");
    top_ = Prepare((select + "WHERE name IS NOT NULL ORDER BY score DESC, dbid LIMIT ?1;").c_str());
    if (!findDevice_ || !insertDevice_ || !getById_ || !setName_ || !setRole_ || !setAd_ ||
        !addScore_ || !top_) {
        Close();
        return false;
    }
    return true;
}

void AccountStore::Close() {
    for (sqlite3_stmt** statement : {&findDevice_, &insertDevice_, &getById_, &setName_, &setRole_,
                                     &setAd_, &addScore_, &top_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_ != nullptr) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

std::optional<Account> AccountStore::Find(std::string_view deviceId) {
    if (db_ == nullptr) {
        return std::nullopt;
    }
    Resetter reset(findDevice_);
    BindText(findDevice_, 1, deviceId);
    return ReadOne(findDevice_);
}

std::optional<Account> AccountStore::FindOrCreate(std::string_view deviceId) {
    if (db_ == nullptr) {
        return std::nullopt;
    }
    if (std::optional<Account> found = Find(deviceId)) {
        return found;
    }
    {
        Resetter reset(insertDevice_);
        BindText(insertDevice_, 1, deviceId);
        if (sqlite3_step(insertDevice_) != SQLITE_DONE) {
            LogError("create account");
            return std::nullopt;
        }
    }
    return Get(static_cast<std::uint64_t>(sqlite3_last_insert_rowid(db_)));
}

std::optional<Account> AccountStore::Get(std::uint64_t dbid) {
    if (db_ == nullptr) {
        return std::nullopt;
    }
    Resetter reset(getById_);
    sqlite3_bind_int64(getById_, 1, static_cast<sqlite3_int64>(dbid));
    return ReadOne(getById_);
}

AccountStore::NameResult AccountStore::SetName(std::uint64_t dbid, std::string_view name) {
    if (db_ == nullptr) {
        return NameResult::Failed;
    }
    Resetter reset(setName_);
    sqlite3_bind_int64(setName_, 1, static_cast<sqlite3_int64>(dbid));
    BindText(setName_, 2, name);
    BindText(setName_, 3, PlayerName::Key(name));
    const int rc = sqlite3_step(setName_);
    if (rc == SQLITE_DONE) {
        return sqlite3_changes(db_) == 1 ? NameResult::Ok : NameResult::Failed;
    }
    if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE) {
        return NameResult::Taken;
    }
    LogError("set name");
    return NameResult::Failed;
}

bool AccountStore::SetRole(std::uint64_t dbid, std::uint32_t roleId) {
    if (db_ == nullptr) {
        return false;
    }
    Resetter reset(setRole_);
    sqlite3_bind_int64(setRole_, 1, static_cast<sqlite3_int64>(dbid));
    sqlite3_bind_int64(setRole_, 2, roleId);
    if (sqlite3_step(setRole_) != SQLITE_DONE) {
        LogError("set role");
        return false;
    }
    return true;
}

bool AccountStore::SetAdRewards(std::uint64_t dbid, std::string_view day, std::uint32_t times) {
    if (db_ == nullptr) {
        return false;
    }
    Resetter reset(setAd_);
    sqlite3_bind_int64(setAd_, 1, static_cast<sqlite3_int64>(dbid));
    BindText(setAd_, 2, day);
    sqlite3_bind_int64(setAd_, 3, times);
    if (sqlite3_step(setAd_) != SQLITE_DONE) {
        LogError("set ad rewards");
        return false;
    }
    return true;
}

bool AccountStore::AddScore(std::uint64_t dbid, std::uint32_t points) {
    if (db_ == nullptr) {
        return false;
    }
    Resetter reset(addScore_);
    sqlite3_bind_int64(addScore_, 1, static_cast<sqlite3_int64>(dbid));
    sqlite3_bind_int64(addScore_, 2, points);
    if (sqlite3_step(addScore_) != SQLITE_DONE) {
        LogError("add score");
        return false;
    }
    return true;
}

std::vector<Account> AccountStore::TopScores(int limit) {
    std::vector<Account> accounts;
    if (db_ == nullptr) {
        return accounts;
    }
    Resetter reset(top_);
    sqlite3_bind_int(top_, 1, limit);
    while (std::optional<Account> account = ReadOne(top_)) {
        accounts.push_back(std::move(*account));
    }
    return accounts;
}

bool AccountStore::AddNameKeys() {
    // A database from before name keys gets the column and keys for the names it holds; a
    // name whose key another already has keeps no key rather than losing the name.
    sqlite3_stmt* probe = nullptr;
    const bool hasColumn = sqlite3_prepare_v2(db_, "SELECT name_key FROM accounts LIMIT 0;", -1,
                                              &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    if (!hasColumn && !Exec("ALTER TABLE accounts ADD COLUMN name_key TEXT;")) {
        return false;
    }
    if (!Exec("CREATE UNIQUE INDEX IF NOT EXISTS accounts_by_name_key ON accounts (name_key);")) {
        return false;
    }
    sqlite3_stmt* unkeyed =
        Prepare("SELECT dbid, name FROM accounts WHERE name IS NOT NULL AND name_key IS NULL;");
    sqlite3_stmt* setKey = Prepare("UPDATE accounts SET name_key = ?2 WHERE dbid = ?1;");
    const bool ok = unkeyed != nullptr && setKey != nullptr;
    while (ok && sqlite3_step(unkeyed) == SQLITE_ROW) {
        const std::string name = ColumnText(unkeyed, 1);
        Resetter reset(setKey);
        sqlite3_bind_int64(setKey, 1, sqlite3_column_int64(unkeyed, 0));
        BindText(setKey, 2, PlayerName::Key(name));
        if (sqlite3_step(setKey) != SQLITE_DONE) {
            spdlog::warn("account database: the name of account {} looks like another's",
                         sqlite3_column_int64(unkeyed, 0));
        }
    }
    sqlite3_finalize(unkeyed);
    sqlite3_finalize(setKey);
    return ok;
}

bool AccountStore::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        spdlog::error("account database: {}", message != nullptr ? message : "failed");
        sqlite3_free(message);
        return false;
    }
    return true;
}

sqlite3_stmt* AccountStore::Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        LogError("prepare");
        return nullptr;
    }
    return statement;
}

std::optional<Account> AccountStore::ReadOne(sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) {
            LogError("read");
        }
        return std::nullopt;
    }
    Account account;
    account.DBID = static_cast<std::uint64_t>(sqlite3_column_int64(statement, 0));
    account.Name = ColumnText(statement, 1);
    account.RoleID = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 2));
    account.Score = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 3));
    account.AdDay = ColumnText(statement, 4);
    account.AdRewardTimes = static_cast<std::uint32_t>(sqlite3_column_int64(statement, 5));
    return account;
}

void AccountStore::LogError(const char* what) const {
    spdlog::error("account database, {}: {}", what,
                  db_ != nullptr ? sqlite3_errmsg(db_) : "not open");
}
