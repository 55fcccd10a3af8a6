#include "server/ServerDatabase.h"

#include <fmt/format.h>

namespace ch::server {
namespace {

constexpr int kSchemaVersion = 1;

// Player ids are handed out from here upwards.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    random_key TEXT NOT NULL UNIQUE,
    first_seen TEXT NOT NULL,
    last_seen TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS logins (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    player_id INTEGER NOT NULL REFERENCES players(id),
    received_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS login_fields (
    login_id INTEGER NOT NULL REFERENCES logins(id),
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (login_id, position)
);
CREATE TABLE IF NOT EXISTS events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    received_at TEXT NOT NULL,
    operate_id INTEGER NOT NULL,
    user_id TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS events_by_operate_id ON events(operate_id);
CREATE TABLE IF NOT EXISTS event_fields (
    event_id INTEGER NOT NULL REFERENCES events(id),
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (event_id, position)
);
CREATE TABLE IF NOT EXISTS progress_reports (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    received_at TEXT NOT NULL,
    user_id TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS progress_fields (
    report_id INTEGER NOT NULL REFERENCES progress_reports(id),
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (report_id, position)
);
INSERT INTO sqlite_sequence (name, seq)
    SELECT 'players', 100000
    WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'players');
)sql";

// Rolls back unless committed.
class Transaction {
  public:
    explicit Transaction(SqliteDatabase& db) : db_(db), open_(db.exec("BEGIN IMMEDIATE")) {}
    ~Transaction() {
        if (open_) db_.exec("ROLLBACK");
    }
    bool ok() const { return open_; }
    bool commit() {
        if (!open_ || !db_.exec("COMMIT")) return false;
        open_ = false;
        return true;
    }

  private:
    SqliteDatabase& db_;
    bool open_;
};

}  // namespace

std::unique_ptr<ServerDatabase> ServerDatabase::open(const std::string& path, bool create,
                                                     std::string* error) {
    std::string openError;
    auto sql = SqliteDatabase::open(path, create, &openError);
    if (!sql) {
        if (error) *error = fmt::format("cannot open database {}: {}", path, openError);
        return nullptr;
    }
    std::unique_ptr<ServerDatabase> db(new ServerDatabase(std::move(sql)));
    if (!db->makeSchema(error)) {
        if (error) *error = fmt::format("database {}: {}", path, *error);
        return nullptr;
    }
    return db;
}

bool ServerDatabase::makeSchema(std::string* error) {
    if (!db_->exec("PRAGMA journal_mode=WAL") || !db_->exec("PRAGMA foreign_keys=ON")) {
        return fail(error);
    }
    auto version = db_->prepare("PRAGMA user_version");
    if (!version.step()) return fail(error);
    int64_t found = version.integer(0);
    if (found > kSchemaVersion) {
        if (error) *error = fmt::format("made by a newer server (schema {})", found);
        return false;
    }
    Transaction tx(*db_);
    if (!tx.ok() || !db_->exec(kSchema)) return fail(error);
    if (!db_->exec(fmt::format("PRAGMA user_version={}", kSchemaVersion).c_str())) {
        return fail(error);
    }
    if (!tx.commit()) return fail(error);
    return true;
}

bool ServerDatabase::fail(std::string* error) {
    if (error) *error = db_->lastError();
    return false;
}

bool ServerDatabase::insertFields(const char* sql, int64_t ownerId, const FieldList& fields) {
    auto row = db_->prepare(sql);
    if (!row.valid()) return false;
    int64_t position = 0;
    for (const auto& [name, value] : fields) {
        row.reset();
        if (!row.bind(1, ownerId) || !row.bind(2, ++position) || !row.bind(3, name) ||
            !row.bind(4, value)) {
            return false;
        }
        row.step();
        if (row.failed()) return false;
    }
    return true;
}

std::optional<int64_t> ServerDatabase::recordLogin(const std::string& randomKey,
                                                   const FieldList& fields,
                                                   const std::string& receivedAt,
                                                   std::string* error) {
    std::lock_guard<std::mutex> guard(mutex_);
    Transaction tx(*db_);
    if (!tx.ok()) {
        fail(error);
        return std::nullopt;
    }

    // Look up before inserting: a failed insert would still use up an id.
    auto select = db_->prepare("SELECT id FROM players WHERE random_key = ?1");
    select.bind(1, randomKey);
    int64_t playerId = 0;
    if (select.step()) {
        playerId = select.integer(0);
        auto seen = db_->prepare("UPDATE players SET last_seen = ?1 WHERE id = ?2");
        seen.bind(1, receivedAt);
        seen.bind(2, playerId);
        seen.step();
        if (seen.failed()) {
            fail(error);
            return std::nullopt;
        }
    } else {
        if (select.failed()) {
            fail(error);
            return std::nullopt;
        }
        auto insert = db_->prepare(
            "INSERT INTO players (random_key, first_seen, last_seen) VALUES (?1, ?2, ?2)");
        insert.bind(1, randomKey);
        insert.bind(2, receivedAt);
        insert.step();
        if (insert.failed()) {
            fail(error);
            return std::nullopt;
        }
        playerId = db_->lastInsertId();
    }

    auto login = db_->prepare("INSERT INTO logins (player_id, received_at) VALUES (?1, ?2)");
    login.bind(1, playerId);
    login.bind(2, receivedAt);
    login.step();
    if (login.failed()) {
        fail(error);
        return std::nullopt;
    }
    int64_t loginId = db_->lastInsertId();

    if (!insertFields("INSERT INTO login_fields (login_id, position, name, value) "
                      "VALUES (?1, ?2, ?3, ?4)",
                      loginId, fields) ||
        !tx.commit()) {
        fail(error);
        return std::nullopt;
    }
    return playerId;
}

bool ServerDatabase::recordEvent(int64_t operateId, const std::string& userId,
                                 const FieldList& fields, const std::string& receivedAt,
                                 std::string* error) {
    std::lock_guard<std::mutex> guard(mutex_);
    Transaction tx(*db_);
    if (!tx.ok()) return fail(error);
    auto event =
        db_->prepare("INSERT INTO events (received_at, operate_id, user_id) VALUES (?1, ?2, ?3)");
    event.bind(1, receivedAt);
    event.bind(2, operateId);
    event.bind(3, userId);
    event.step();
    if (event.failed()) return fail(error);
    if (!insertFields("INSERT INTO event_fields (event_id, position, name, value) "
                      "VALUES (?1, ?2, ?3, ?4)",
                      db_->lastInsertId(), fields) ||
        !tx.commit()) {
        return fail(error);
    }
    return true;
}

bool ServerDatabase::recordProgress(const std::string& userId, const FieldList& fields,
                                    const std::string& receivedAt, std::string* error) {
    std::lock_guard<std::mutex> guard(mutex_);
    Transaction tx(*db_);
    if (!tx.ok()) return fail(error);
    auto report =
        db_->prepare("INSERT INTO progress_reports (received_at, user_id) VALUES (?1, ?2)");
    report.bind(1, receivedAt);
    report.bind(2, userId);
    report.step();
    if (report.failed()) return fail(error);
    if (!insertFields("INSERT INTO progress_fields (report_id, position, name, value) "
                      "VALUES (?1, ?2, ?3, ?4)",
                      db_->lastInsertId(), fields) ||
        !tx.commit()) {
        return fail(error);
    }
    return true;
}

}  // namespace ch::server
