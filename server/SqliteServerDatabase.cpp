#include "server/SqliteServerDatabase.h"

#include <fmt/format.h>

namespace ch::server {
namespace {

// 2: events and progress reports keep their order of arrival; served configurations.
constexpr int kSchemaVersion = 3;

// Player ids are handed out from 100001 upwards.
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
    user_id TEXT NOT NULL,
    arrival INTEGER NOT NULL DEFAULT 0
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
    user_id TEXT NOT NULL,
    arrival INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS progress_by_user ON progress_reports(user_id);
CREATE TABLE IF NOT EXISTS progress_fields (
    report_id INTEGER NOT NULL REFERENCES progress_reports(id),
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (report_id, position)
);
CREATE TABLE IF NOT EXISTS served_configs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    served_since TEXT NOT NULL,
    document TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS payouts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    request_id TEXT NOT NULL UNIQUE,
    received_at TEXT NOT NULL,
    arrival INTEGER NOT NULL,
    user_id TEXT NOT NULL,
    tier INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    account TEXT NOT NULL
);
INSERT INTO sqlite_sequence (name, seq)
    SELECT 'players', 100000
    WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'players');
)sql";

// From the first schema: rows stored before have arrival 0 and keep their id order.
constexpr const char* kUpgradeFrom1 = R"sql(
ALTER TABLE events ADD COLUMN arrival INTEGER NOT NULL DEFAULT 0;
ALTER TABLE progress_reports ADD COLUMN arrival INTEGER NOT NULL DEFAULT 0;
CREATE TABLE served_configs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    served_since TEXT NOT NULL,
    document TEXT NOT NULL
);
)sql";

// From the second schema: payout requests.
constexpr const char* kUpgradeFrom2 = R"sql(
CREATE TABLE payouts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    request_id TEXT NOT NULL UNIQUE,
    received_at TEXT NOT NULL,
    arrival INTEGER NOT NULL,
    user_id TEXT NOT NULL,
    tier INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    account TEXT NOT NULL
);
)sql";

// Durability and size of the WAL: a commit waits for no fsync (synchronous=NORMAL keeps an
// acknowledged write through a crash of this process, not through a power loss), and the
// WAL is checkpointed every 1000 pages and cut back to 16 MiB afterwards instead of keeping
// its largest size for good.
constexpr const char* kPragmas = R"sql(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=NORMAL;
PRAGMA wal_autocheckpoint=1000;
PRAGMA journal_size_limit=16777216;
PRAGMA foreign_keys=ON;
)sql";

// Rolls back unless committed.
class Transaction {
  public:
    // BEGIN IMMEDIATE takes the write lock at once, so a writer waits here and not halfway, where
    // a transaction that began by reading can be refused the lock. When BEGIN fails, open_ is
    // false and the destructor sends no ROLLBACK.
    explicit Transaction(SqliteDatabase& db, const char* begin = "BEGIN IMMEDIATE")
        : db_(db), open_(db.exec(begin)) {}
    ~Transaction() {
        if (open_) db_.exec("ROLLBACK");
    }
    bool ok() const { return open_; }
    bool commit() {
        // open_ stays true when COMMIT fails, so the destructor still rolls back and the next
        // BEGIN does not meet an open transaction.
        if (!open_ || !db_.exec("COMMIT")) return false;
        open_ = false;
        return true;
    }

  private:
    SqliteDatabase& db_;
    bool open_;
};

// Refers to the statement and copies nothing: after each step the same object shows the next row,
// so a callback must not keep it.
class SqliteRow : public ResultRow {
  public:
    explicit SqliteRow(const SqliteStatement& stmt) : stmt_(stmt) {}
    std::string text(int column) const override { return stmt_.text(column); }
    int64_t integer(int column) const override { return stmt_.integer(column); }
    bool isNull(int column) const override { return stmt_.isNull(column); }

  private:
    const SqliteStatement& stmt_;
};

class SqliteSession : public ReadSession {
  public:
    explicit SqliteSession(SqliteDatabase& db) : db_(db) {}
    // step also returns false on an error, possibly after some rows were delivered, so what the
    // callback gathered counts only when query returns true.
    bool query(const char* sql, const std::function<void(const ResultRow&)>& row,
               std::string* error) override {
        auto stmt = db_.prepare(sql);
        SqliteRow view(stmt);
        while (stmt.step()) row(view);
        if (stmt.valid() && !stmt.failed()) return true;
        if (error) *error = db_.lastError();
        return false;
    }

  private:
    SqliteDatabase& db_;
};

}  // namespace

// prepareStatements fills these by position, so both lists must keep one order: two swapped
// entries would still compile and then run the wrong SQL.
struct SqliteServerDatabase::Statements {
    SqliteStatement findPlayer, touchPlayer, insertPlayer, insertLogin, insertLoginField;
    SqliteStatement insertEvent, insertEventField, insertReport, insertReportField;
    SqliteStatement insertConfig, findPayout, insertPayout;
};

SqliteServerDatabase::SqliteServerDatabase(std::unique_ptr<SqliteDatabase> db)
    : db_(std::move(db)) {}

SqliteServerDatabase::~SqliteServerDatabase() {
    statements_.reset();  // before the connection closes
}

std::unique_ptr<SqliteServerDatabase> SqliteServerDatabase::open(const std::string& path,
                                                                 bool create, std::string* error) {
    std::string openError;
    auto sql = SqliteDatabase::open(path, create, &openError);
    if (!sql) {
        if (error) *error = fmt::format("cannot open database {}: {}", path, openError);
        return nullptr;
    }
    std::unique_ptr<SqliteServerDatabase> db(new SqliteServerDatabase(std::move(sql)));
    if (!db->makeSchema(create, error) || !db->prepareStatements(error)) {
        if (error) *error = fmt::format("database {}: {}", path, *error);
        return nullptr;
    }
    return db;
}

// Brings a file to kSchemaVersion, going by user_version, which is 0 in a new file. Version 0 gets
// kSchema, which already has the current shape; version 1 runs kUpgradeFrom1 and then
// kUpgradeFrom2; version 2 runs only the second. create guards version 0 alone: files at 1 or 2
// are upgraded either way.
bool SqliteServerDatabase::makeSchema(bool create, std::string* error) {
    // Run on every open, since synchronous and foreign_keys belong to the connection, and before
    // the transaction, since SQLite ignores a change of foreign_keys inside one.
    if (!db_->exec(kPragmas)) return fail(error);
    auto version = db_->prepare("PRAGMA user_version");
    if (!version.step()) return fail(error);
    int64_t found = version.integer(0);
    if (found > kSchemaVersion) {
        if (error) *error = fmt::format("made by a newer server (schema {})", found);
        return false;
    }
    if (found == kSchemaVersion) return true;
    if (!create && found == 0) {
        if (error) *error = "no Cube Harbor tables in it";
        return false;
    }
    Transaction tx(*db_);
    if (!tx.ok()) return fail(error);
    if (found == 0 && !db_->exec(kSchema)) return fail(error);
    if (found == 1 && !db_->exec(kUpgradeFrom1)) return fail(error);
    if ((found == 1 || found == 2) && !db_->exec(kUpgradeFrom2)) return fail(error);
    if (!db_->exec(fmt::format("PRAGMA user_version={}", kSchemaVersion).c_str())) {
        return fail(error);
    }
    if (!tx.commit()) return fail(error);
    return true;
}

bool SqliteServerDatabase::prepareStatements(std::string* error) {
    auto& db = *db_;
    statements_.reset(new Statements{
        db.prepare("SELECT id FROM players WHERE random_key = ?1"),
        db.prepare("UPDATE players SET last_seen = ?1 WHERE id = ?2"),
        db.prepare("INSERT INTO players (random_key, first_seen, last_seen) VALUES (?1, ?2, ?2)"),
        db.prepare("INSERT INTO logins (player_id, received_at) VALUES (?1, ?2)"),
        db.prepare("INSERT INTO login_fields (login_id, position, name, value) "
                   "VALUES (?1, ?2, ?3, ?4)"),
        db.prepare("INSERT INTO events (received_at, operate_id, user_id, arrival) "
                   "VALUES (?1, ?2, ?3, ?4)"),
        db.prepare("INSERT INTO event_fields (event_id, position, name, value) "
                   "VALUES (?1, ?2, ?3, ?4)"),
        db.prepare("INSERT INTO progress_reports (received_at, user_id, arrival) "
                   "VALUES (?1, ?2, ?3)"),
        db.prepare("INSERT INTO progress_fields (report_id, position, name, value) "
                   "VALUES (?1, ?2, ?3, ?4)"),
        db.prepare("INSERT INTO served_configs (served_since, document) SELECT ?1, ?2 "
                   "WHERE ?2 IS NOT (SELECT document FROM served_configs "
                   "ORDER BY id DESC LIMIT 1)"),
        db.prepare("SELECT id FROM payouts WHERE request_id = ?1"),
        db.prepare("INSERT INTO payouts (request_id, received_at, arrival, user_id, tier, amount, "
                   "account) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
    });
    const Statements& s = *statements_;
    // prepare shows a failure only as an invalid statement, so each one is checked here; a member
    // added to Statements belongs in this list too.
    for (const SqliteStatement* stmt :
         {&s.findPlayer, &s.touchPlayer, &s.insertPlayer, &s.insertLogin, &s.insertLoginField,
          &s.insertEvent, &s.insertEventField, &s.insertReport, &s.insertReportField,
          &s.insertConfig, &s.findPayout, &s.insertPayout}) {
        if (!stmt->valid()) return fail(error);
    }
    return true;
}

// Returns false so that callers can write "return fail(error)". It reads the connection's latest
// error, so it has to run before anything else uses the connection, such as the ROLLBACK in
// Transaction's destructor.
bool SqliteServerDatabase::fail(std::string* error) {
    if (error) *error = db_->lastError();
    return false;
}

// Needs the caller's open transaction, otherwise each row would commit by itself. Positions count
// from 1 in list order, so fields named a, b, a are stored at 1, 2, 3: a repeated name is kept, as
// the primary key is owner and position. An empty list writes nothing and succeeds.
bool SqliteServerDatabase::insertFields(SqliteStatement& insert, int64_t ownerId,
                                        const FieldList& fields) {
    int64_t position = 0;
    for (const auto& [name, value] : fields) {
        insert.reset();
        if (!insert.bind(1, ownerId) || !insert.bind(2, ++position) || !insert.bind(3, name) ||
            !insert.bind(4, value)) {
            return false;
        }
        insert.step();
        if (insert.failed()) return false;
    }
    insert.reset();
    return true;
}

// Returns the player's id. A known randomKey has its last_seen set to receivedAt, a new one gets a
// row of its own; the login and its fields are added in both cases. A failure at any step undoes
// all of it, the new player included.
std::optional<int64_t> SqliteServerDatabase::recordLogin(const std::string& randomKey,
                                                         const FieldList& fields,
                                                         const std::string& receivedAt,
                                                         std::string* error) {
    std::lock_guard<std::mutex> guard(mutex_);
    Statements& s = *statements_;
    Transaction tx(*db_);
    if (!tx.ok()) {
        fail(error);
        return std::nullopt;
    }

    // Look up before inserting: a failed insert would still use up an id.
    s.findPlayer.reset();
    s.findPlayer.bind(1, randomKey);
    int64_t playerId = 0;
    if (s.findPlayer.step()) {
        playerId = s.findPlayer.integer(0);
        // The SELECT is still on its row; left unfinished it would keep its read open past the
        // commit.
        s.findPlayer.reset();
        s.touchPlayer.reset();
        s.touchPlayer.bind(1, receivedAt);
        s.touchPlayer.bind(2, playerId);
        s.touchPlayer.step();
        if (s.touchPlayer.failed()) {
            fail(error);
            return std::nullopt;
        }
    } else {
        // No row means either a new key or a failed lookup. Only failed() tells them apart, and
        // only a new key may lead to an insert.
        if (s.findPlayer.failed()) {
            fail(error);
            return std::nullopt;
        }
        s.insertPlayer.reset();
        s.insertPlayer.bind(1, randomKey);
        s.insertPlayer.bind(2, receivedAt);
        s.insertPlayer.step();
        if (s.insertPlayer.failed()) {
            fail(error);
            return std::nullopt;
        }
        // Read before the login is inserted, which changes the last insert id. In a new database
        // the first player gets 100001, because kSchema starts the sequence at 100000.
        playerId = db_->lastInsertId();
    }

    s.insertLogin.reset();
    s.insertLogin.bind(1, playerId);
    s.insertLogin.bind(2, receivedAt);
    s.insertLogin.step();
    if (s.insertLogin.failed()) {
        fail(error);
        return std::nullopt;
    }
    if (!insertFields(s.insertLoginField, db_->lastInsertId(), fields) || !tx.commit()) {
        fail(error);
        return std::nullopt;
    }
    return playerId;
}

bool SqliteServerDatabase::insertRecord(SqliteStatement& record, SqliteStatement& fieldRows,
                                        const FieldList& fields, std::string* error) {
    Transaction tx(*db_);
    if (!tx.ok()) return fail(error);
    record.step();
    // The owner id is taken once, before insertFields starts, because every field row changes the
    // connection's last insert id. The commit is tried only when all rows went in.
    if (record.failed() || !insertFields(fieldRows, db_->lastInsertId(), fields) || !tx.commit()) {
        return fail(error);
    }
    return true;
}

bool SqliteServerDatabase::recordEvent(int64_t operateId, const std::string& userId,
                                       const FieldList& fields, const Arrival& arrival,
                                       std::string* error) {
    // The lock covers the binding too: the statement is shared, and another thread could otherwise
    // rebind it before insertRecord steps it.
    std::lock_guard<std::mutex> guard(mutex_);
    Statements& s = *statements_;
    s.insertEvent.reset();
    s.insertEvent.bind(1, arrival.receivedAt);
    s.insertEvent.bind(2, operateId);
    s.insertEvent.bind(3, userId);
    s.insertEvent.bind(4, arrival.order);
    return insertRecord(s.insertEvent, s.insertEventField, fields, error);
}

bool SqliteServerDatabase::recordProgress(const std::string& userId, const FieldList& fields,
                                          const Arrival& arrival, std::string* error) {
    std::lock_guard<std::mutex> guard(mutex_);
    Statements& s = *statements_;
    s.insertReport.reset();
    s.insertReport.bind(1, arrival.receivedAt);
    s.insertReport.bind(2, userId);
    // Row ids follow the order in which writers get the mutex; arrival keeps the caller's own
    // order beside them.
    s.insertReport.bind(3, arrival.order);
    return insertRecord(s.insertReport, s.insertReportField, fields, error);
}

// Stores a request id once: the first call returns the new row's id, and a repeat returns that
// same id without writing, even when its other fields differ. Lookup and insert share one
// immediate transaction, so no other connection can add the same request id in between.
std::optional<int64_t> SqliteServerDatabase::recordPayout(const PayoutRecord& payout,
                                                          const Arrival& arrival,
                                                          std::string* error) {
    std::lock_guard<std::mutex> guard(mutex_);
    Statements& s = *statements_;
    Transaction tx(*db_);
    if (!tx.ok()) {
        fail(error);
        return std::nullopt;
    }
    s.findPayout.reset();
    s.findPayout.bind(1, payout.requestId);
    if (s.findPayout.step()) {
        const int64_t id = s.findPayout.integer(0);
        s.findPayout.reset();
        return id;
    }
    // reset clears failed_, so the outcome is saved first; the insert below keeps the same order.
    const bool findFailed = s.findPayout.failed();
    s.findPayout.reset();
    if (findFailed) {
        fail(error);
        return std::nullopt;
    }
    SqliteStatement& insert = s.insertPayout;
    insert.reset();
    insert.bind(1, payout.requestId);
    insert.bind(2, arrival.receivedAt);
    insert.bind(3, arrival.order);
    insert.bind(4, payout.userId);
    insert.bind(5, payout.tier);
    insert.bind(6, payout.amount);
    insert.bind(7, payout.account);
    insert.step();
    const bool failed = insert.failed();
    insert.reset();
    const int64_t id = db_->lastInsertId();
    if (failed || !tx.commit()) {
        fail(error);
        return std::nullopt;
    }
    return id;
}

// Adds a row only when document differs from the newest one stored: serving A, A, B, A leaves the
// three rows A, B, A. In an empty table the subquery gives NULL, which IS NOT treats as different
// from a text, so the first document is stored. Adding nothing counts as success. The single
// statement commits by itself and needs no Transaction.
bool SqliteServerDatabase::recordServedConfig(const std::string& document, const std::string& since,
                                              std::string* error) {
    std::lock_guard<std::mutex> guard(mutex_);
    SqliteStatement& insert = statements_->insertConfig;
    insert.reset();
    insert.bind(1, since);
    insert.bind(2, document);
    insert.step();
    const bool ok = !insert.failed();
    insert.reset();
    return ok || fail(error);
}

bool SqliteServerDatabase::ping(std::string* error) {
    std::lock_guard<std::mutex> guard(mutex_);
    // COUNT gives one row even when players is empty, so getting a row means that the table could
    // be read. The inner LIMIT stops after one player, whatever the table's size.
    auto probe = db_->prepare("SELECT COUNT(*) FROM (SELECT 1 FROM players LIMIT 1)");
    if (probe.step()) return true;
    return fail(error);
}

// body runs with the mutex held, so it must not call this database's other public methods: the
// same thread would lock the mutex twice. When body returns false, the error text is left for body
// to set.
bool SqliteServerDatabase::read(const std::function<bool(ReadSession&)>& body, std::string* error) {
    std::lock_guard<std::mutex> guard(mutex_);
    // A plain BEGIN takes no write lock; in WAL mode the first SELECT fixes the snapshot that the
    // later ones in body also see.
    Transaction tx(*db_, "BEGIN");
    if (!tx.ok()) return fail(error);
    SqliteSession session(*db_);
    if (!body(session)) return false;
    tx.commit();
    return true;
}

}  // namespace ch::server
