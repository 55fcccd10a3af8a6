#include "platform/store/SqliteStore.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include "engine/Log.h"

namespace ch {

namespace {

// Kinds as words, so the file reads plainly in the sqlite3 shell.
const char* kindName(SlotKind k) {
    switch (k) {
        case SlotKind::Int:
            return "int";
        case SlotKind::Float:
            return "float";
        case SlotKind::String:
            return "string";
    }
    return "string";
}

bool kindFromName(std::string_view name, SlotKind& out) {
    if (name == "int")
        out = SlotKind::Int;
    else if (name == "float")
        out = SlotKind::Float;
    else if (name == "string")
        out = SlotKind::String;
    else
        return false;
    return true;
}

// Runs one statement without parameters that returns no rows we need.
bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
    error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
}

// First column of the first row of a parameterless query, as text.
bool queryText(sqlite3* db, const char* sql, std::string& out, std::string& error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    int rc = sqlite3_step(st);
    bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        out = t ? reinterpret_cast<const char*>(t) : "";
    } else if (!ok) {
        error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    return ok;
}

void bindKey(sqlite3_stmt* st, int index, std::string_view key) {
    sqlite3_bind_text(st, index, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

// Resets a statement when it goes out of scope, whatever path the caller takes.
struct StepGuard {
    sqlite3_stmt* st;
    ~StepGuard() {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
};

}  // namespace

struct SqliteStore::Statements {
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* exists = nullptr;
    sqlite3_stmt* removeOne = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* all = nullptr;
    sqlite3_stmt* count = nullptr;
    ~Statements() {
        for (sqlite3_stmt* s : {upsert, select, exists, removeOne, removeAll, all, count})
            sqlite3_finalize(s);
    }
};

SqliteStore::SqliteStore(sqlite3* db, std::string path)
    : db_(db), path_(std::move(path)), st_(std::make_unique<Statements>()) {}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = fmt::format("cannot open the save store {}: {}", path,
                            db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, path));
    sqlite3_busy_timeout(db, 5000);
    std::string why;
    // The first read of the file is here: a file that is not a database, or a database of
    // something else, stops us before anything (the journal mode included) could touch it.
    std::string foreign;
    if (!queryText(db,
                   "SELECT count(*) FROM sqlite_master WHERE name NOT IN ('slots',"
                   " 'sqlite_autoindex_slots_1')",
                   foreign, why)) {
        error = fmt::format("{} is not a usable save store ({}); it was left untouched", path, why);
        return nullptr;
    }
    std::string columns;
    if (foreign != "0" ||
        !queryText(db,
                   "SELECT ifnull(group_concat(name, ','), '') FROM"
                   " (SELECT name FROM pragma_table_info('slots') ORDER BY cid)",
                   columns, why) ||
        (!columns.empty() && columns != "key,kind,ival,fval,sval")) {
        error = fmt::format(
            "{} is not a usable save store (it holds other tables); it was left untouched", path);
        return nullptr;
    }
    std::string mode;
    if (!queryText(db, "PRAGMA journal_mode=WAL", mode, why) || mode != "wal") {
        error = fmt::format("{} is not a usable save store ({}); it was left untouched", path,
                            why.empty() ? "journal mode " + mode : why);
        return nullptr;
    }
    std::string check;
    if (!queryText(db, "PRAGMA quick_check", check, why) || check != "ok") {
        error = fmt::format("the save store {} is damaged ({}); it was left untouched", path,
                            why.empty() ? check : why);
        return nullptr;
    }
    if (!exec(db, "PRAGMA synchronous=NORMAL", why) ||
        !exec(db,
              "CREATE TABLE IF NOT EXISTS slots(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL,"
              " ival INTEGER, fval REAL, sval TEXT)",
              why) ||
        !store->prepare(why)) {
        error = fmt::format("the save store {} cannot be used: {}", path, why);
        return nullptr;
    }
    return store;
}

bool SqliteStore::prepare(std::string& error) {
    struct Item {
        sqlite3_stmt** st;
        const char* sql;
    };
    const Item items[] = {
        {&st_->upsert,
         "INSERT OR REPLACE INTO slots(key, kind, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)"},
        {&st_->select, "SELECT kind, ival, fval, sval FROM slots WHERE key = ?1"},
        {&st_->exists, "SELECT 1 FROM slots WHERE key = ?1"},
        {&st_->removeOne, "DELETE FROM slots WHERE key = ?1"},
        {&st_->removeAll, "DELETE FROM slots"},
        {&st_->all, "SELECT key, kind, ival, fval, sval FROM slots ORDER BY key"},
        {&st_->count, "SELECT count(*) FROM slots"},
    };
    for (const Item& it : items) {
        if (sqlite3_prepare_v3(db_, it.sql, -1, SQLITE_PREPARE_PERSISTENT, it.st, nullptr) !=
            SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

SqliteStore::~SqliteStore() {
    commit();
    st_.reset();
    sqlite3_close(db_);
}

void SqliteStore::fail(const char* what) {
    lastError_ = fmt::format("save store {}: {} failed: {}", path_, what, sqlite3_errmsg(db_));
    Log::write(lastError_);
}

void SqliteStore::beginIfNeeded() {
    if (inTransaction_) return;
    std::string why;
    // IMMEDIATE takes the write lock now, so the frame's commit cannot meet a busy upgrade.
    if (!exec(db_, "BEGIN IMMEDIATE", why)) {
        fail("begin");
        return;
    }
    inTransaction_ = true;
}

void SqliteStore::write(std::string_view key, SlotKind kind, int32_t i, float f,
                        std::string_view s) {
    beginIfNeeded();
    sqlite3_stmt* st = st_->upsert;
    StepGuard guard{st};
    bindKey(st, 1, key);
    sqlite3_bind_text(st, 2, kindName(kind), -1, SQLITE_STATIC);
    if (kind == SlotKind::Int) sqlite3_bind_int(st, 3, i);
    if (kind == SlotKind::Float) sqlite3_bind_double(st, 4, f);
    if (kind == SlotKind::String)
        sqlite3_bind_text(st, 5, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) fail("write");
}

void SqliteStore::setInt(std::string_view key, int32_t value) {
    write(key, SlotKind::Int, value, 0, {});
}

void SqliteStore::setFloat(std::string_view key, float value) {
    write(key, SlotKind::Float, 0, value, {});
}

void SqliteStore::setString(std::string_view key, std::string_view value) {
    write(key, SlotKind::String, 0, 0, value);
}

bool SqliteStore::readSlot(std::string_view key, Slot& out) const {
    sqlite3_stmt* st = st_->select;
    StepGuard guard{st};
    bindKey(st, 1, key);
    if (sqlite3_step(st) != SQLITE_ROW) return false;
    const unsigned char* kind = sqlite3_column_text(st, 0);
    if (!kind || !kindFromName(reinterpret_cast<const char*>(kind), out.kind)) return false;
    out.i = static_cast<int32_t>(sqlite3_column_int64(st, 1));
    out.f = static_cast<float>(sqlite3_column_double(st, 2));
    const unsigned char* text = sqlite3_column_text(st, 3);
    out.s.assign(text ? reinterpret_cast<const char*>(text) : "",
                 static_cast<size_t>(sqlite3_column_bytes(st, 3)));
    return true;
}

int32_t SqliteStore::getInt(std::string_view key) const {
    Slot s;
    return readSlot(key, s) && s.kind == SlotKind::Int ? s.i : 0;
}

float SqliteStore::getFloat(std::string_view key) const {
    Slot s;
    return readSlot(key, s) && s.kind == SlotKind::Float ? s.f : 0.0f;
}

std::string SqliteStore::getString(std::string_view key) const {
    Slot s;
    return readSlot(key, s) && s.kind == SlotKind::String ? s.s : std::string();
}

std::optional<SlotKind> SqliteStore::kindOf(std::string_view key) const {
    Slot s;
    if (!readSlot(key, s)) return std::nullopt;
    return s.kind;
}

bool SqliteStore::hasKey(std::string_view key) const {
    sqlite3_stmt* st = st_->exists;
    StepGuard guard{st};
    bindKey(st, 1, key);
    return sqlite3_step(st) == SQLITE_ROW;
}

void SqliteStore::deleteKey(std::string_view key) {
    beginIfNeeded();
    sqlite3_stmt* st = st_->removeOne;
    StepGuard guard{st};
    bindKey(st, 1, key);
    if (sqlite3_step(st) != SQLITE_DONE) fail("delete");
}

void SqliteStore::deleteAll() {
    beginIfNeeded();
    sqlite3_stmt* st = st_->removeAll;
    StepGuard guard{st};
    if (sqlite3_step(st) != SQLITE_DONE) fail("delete all");
}

std::vector<Slot> SqliteStore::slots() const {
    std::vector<Slot> out;
    sqlite3_stmt* st = st_->all;
    StepGuard guard{st};
    while (sqlite3_step(st) == SQLITE_ROW) {
        Slot s;
        const unsigned char* key = sqlite3_column_text(st, 0);
        s.key.assign(key ? reinterpret_cast<const char*>(key) : "",
                     static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        const unsigned char* kind = sqlite3_column_text(st, 1);
        if (!kind || !kindFromName(reinterpret_cast<const char*>(kind), s.kind)) continue;
        s.i = static_cast<int32_t>(sqlite3_column_int64(st, 2));
        s.f = static_cast<float>(sqlite3_column_double(st, 3));
        const unsigned char* text = sqlite3_column_text(st, 4);
        s.s.assign(text ? reinterpret_cast<const char*>(text) : "",
                   static_cast<size_t>(sqlite3_column_bytes(st, 4)));
        out.push_back(std::move(s));
    }
    return out;
}

size_t SqliteStore::slotCount() const {
    sqlite3_stmt* st = st_->count;
    StepGuard guard{st};
    if (sqlite3_step(st) != SQLITE_ROW) return 0;
    return static_cast<size_t>(sqlite3_column_int64(st, 0));
}

void SqliteStore::commit() {
    if (!inTransaction_) return;
    std::string why;
    if (!exec(db_, "COMMIT", why)) fail("commit");
    // A failed COMMIT may leave the transaction open (busy: retried at the next commit) or
    // rolled back (disk full, I/O error): follow what SQLite says.
    inTransaction_ = !sqlite3_get_autocommit(db_);
}

void SqliteStore::rollback() {
    if (!inTransaction_) return;
    std::string why;
    if (!exec(db_, "ROLLBACK", why)) fail("rollback");
    inTransaction_ = !sqlite3_get_autocommit(db_);
}

}  // namespace ch
