#include "platform/store/SqliteStore.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "engine/Log.h"

namespace ch {

namespace {

#ifdef __EMSCRIPTEN__
// The browser's file system has no shared memory for a WAL index, and its copy in IndexedDB
// is taken between frames: a rollback journal keeps that copy whole at any moment.
constexpr const char* kJournalPragma = "PRAGMA journal_mode=DELETE";
constexpr const char* kJournalMode = "delete";
#else
constexpr const char* kJournalPragma = "PRAGMA journal_mode=WAL";
constexpr const char* kJournalMode = "wal";
#endif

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

// The kind in a column, read whole and only from text: a name with a NUL in it, or a blob,
// is no kind (as in SQL's own comparisons).
bool kindFromColumn(sqlite3_stmt* st, int column, SlotKind& out) {
    if (sqlite3_column_type(st, column) != SQLITE_TEXT) return false;
    const unsigned char* text = sqlite3_column_text(st, column);
    if (!text) return false;
    return kindFromName(std::string_view(reinterpret_cast<const char*>(text),
                                         static_cast<size_t>(sqlite3_column_bytes(st, column))),
                        out);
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

namespace {

// A free name beside path for a damaged store: path + ".damaged-YYYYMMDD-HHMMSS" (+ "-N").
std::string asideName(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = fmt::format("{}.damaged-{}", path, stamp);
    std::string name = base;
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(name, ec); ++n) name = fmt::format("{}-{}", base, n);
    return name;
}

bool isDamage(sqlite3* db) {
    const int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// Whether the store's files have next to no room left: the disk nearly full, or a file near
// the process's file-size limit.
bool nearlyNoRoom(const std::string& path) {
    constexpr uintmax_t kRoom = 1 << 20;
    const std::filesystem::path file(path);
    std::error_code ec;
    const std::filesystem::space_info space =
        std::filesystem::space(file.parent_path().empty() ? "." : file.parent_path(), ec);
    if (!ec && space.available < kRoom) return true;
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const uintmax_t size = std::filesystem::file_size(path + suffix, ec);
        if (!ec && size + kRoom > limit.rlim_cur) return true;
    }
    return limit.rlim_cur < kRoom;
}

// No room to write: a full disk, or a file that may grow no larger (a file-size limit).
// SQLite gives the system's reason for some failed writes only (not for a failed commit):
// a write error without one counts as no room when there is next to none.
bool isDiskFull(sqlite3* db) {
    const int code = sqlite3_errcode(db) & 0xff;
    if (code == SQLITE_FULL) return true;
    if (code != SQLITE_IOERR) return false;
    const int err = sqlite3_system_errno(db);
    if (err == ENOSPC || err == EFBIG || err == EDQUOT) return true;
    const char* file = sqlite3_db_filename(db, "main");
    return err == 0 && file && *file && nearlyNoRoom(file);
}

// The last failure of db in words, a full disk said as such.
std::string failureText(sqlite3* db) {
    if (isDiskFull(db)) return fmt::format("the disk is full ({})", sqlite3_errmsg(db));
    return sqlite3_errmsg(db);
}

// A write past a file-size limit would end the process with SIGXFSZ; ignored, the write
// fails like one on a full disk and is reported. A handler the program set stays.
void ignoreFileSizeSignal() {
#ifdef SIGXFSZ
    struct sigaction now {};
    if (sigaction(SIGXFSZ, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
#endif
}

// Stamped in the file's header: a store of ours is known as ours even when its table is
// damaged. ("CHsv")
constexpr int32_t kApplicationId = 0x43487376;
constexpr const char* kSchemaSql =
    "CREATE TABLE slots(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, ival INTEGER,"
    " fval REAL, sval TEXT)";

// What the file's schema says about whose it is.
enum class Schema { Empty, Ours, OursDamaged, Foreign };

struct SchemaRow {
    std::string type, name, sql;
    bool operator==(const SchemaRow&) const = default;
};

// rows: every object of sqlite_master. A store of ours holds the slots table and its key
// index and nothing else. Stores made before the header was stamped are known by those two
// names alone.
Schema classify(const std::vector<SchemaRow>& rows, int64_t applicationId) {
    if (applicationId != 0 && applicationId != kApplicationId) return Schema::Foreign;
    // The table and the stamp are made in one transaction: a stamped file without it is
    // damaged.
    if (rows.empty()) return applicationId == 0 ? Schema::Empty : Schema::OursDamaged;
    const std::vector<SchemaRow> ours = {{"table", "slots", kSchemaSql},
                                         {"index", "sqlite_autoindex_slots_1", ""}};
    if (rows == ours) return Schema::Ours;
    if (applicationId == kApplicationId) return Schema::OursDamaged;
    const bool oursByName = rows.size() == ours.size() && rows[0].name == ours[0].name &&
                            rows[1].name == ours[1].name && rows[0].type == ours[0].type &&
                            rows[1].type == ours[1].type;
    return oursByName ? Schema::OursDamaged : Schema::Foreign;
}

bool readSchema(sqlite3* db, std::vector<SchemaRow>& rows, std::string& error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name, ifnull(sql, '') FROM sqlite_master"
                           " ORDER BY type DESC, name",
                           -1, &st, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    int rc;
    auto text = [st](int column) {
        const unsigned char* t = sqlite3_column_text(st, column);
        return std::string(t ? reinterpret_cast<const char*>(t) : "",
                           static_cast<size_t>(sqlite3_column_bytes(st, column)));
    };
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) rows.push_back({text(0), text(1), text(2)});
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// An integer slot holds 32 bits; a larger number (written by another program, or a damaged
// file) reads as the nearest one that fits rather than as its low bits.
int32_t intSlot(sqlite3_int64 value) {
    return static_cast<int32_t>(std::clamp<sqlite3_int64>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, std::string& error,
                                               OnDamage onDamage, std::string* movedAside) {
    ignoreFileSizeSignal();
    std::error_code existsError;
    // A store this open makes and cannot finish is removed again: nothing half-made is kept.
    const bool existed = std::filesystem::exists(path, existsError) || existsError;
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
    sqlite3_busy_timeout(db, kBusyWaitMs);
    std::string why;
    auto refuse = [&](std::string message) -> std::unique_ptr<SqliteStore> {
        error = std::move(message);
        store.reset();
        if (!existed) {
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
                std::error_code ec;
                std::filesystem::remove(path + suffix, ec);
            }
        }
        return nullptr;
    };
    // A failure that is not damage: the file stays as it was (a new one is not kept).
    auto unusable = [&](const std::string& reason) {
        if (isDiskFull(db))
            return refuse(fmt::format(
                "the disk is full, so the save store {} cannot be made or opened ({}); nothing "
                "was changed",
                path, reason));
        return refuse(
            fmt::format("{} is not a usable save store ({}); it was left untouched", path, reason));
    };
    // A damaged file is the player's own store gone bad: refused, or put aside with its
    // journal files (never deleted) so that play can go on with a fresh store.
    auto damaged = [&](const std::string& reason) -> std::unique_ptr<SqliteStore> {
        if (onDamage == OnDamage::Refuse) {
            error = fmt::format("the save store {} is damaged ({}); it was left untouched", path,
                                reason);
            return nullptr;
        }
        store.reset();
        const std::string aside = asideName(path);
        std::error_code ec;
        std::filesystem::rename(path, aside, ec);
        if (ec) {
            error = fmt::format("the save store {} is damaged ({}) and cannot be moved aside: {}",
                                path, reason, ec.message());
            return nullptr;
        }
        for (const char* journal : {"-wal", "-shm", "-journal"}) {
            std::error_code jec;
            if (std::filesystem::exists(path + journal, jec))
                std::filesystem::rename(path + journal, aside + journal, jec);
        }
        Log::warn(fmt::format(
            "the save store {} was damaged ({}); it was moved aside to {} and a fresh store "
            "begun",
            path, reason, aside));
        if (movedAside) *movedAside = aside;
        return open(path, error, OnDamage::Refuse);
    };
    // A failed query is damage only when SQLite says so; a full disk or an I/O error is not.
    auto failed = [&](const std::string& reason) {
        return isDamage(db) ? damaged(reason) : unusable(reason);
    };
    // The first reads of the file are here: a file that is not a database, or a database of
    // something else, stops us before anything (the journal mode included) could touch it.
    std::string applicationId;
    if (!queryText(db, "PRAGMA application_id", applicationId, why)) return failed(why);
    std::vector<SchemaRow> rows;
    if (!readSchema(db, rows, why)) return failed(why);
    const Schema schema = classify(rows, std::strtoll(applicationId.c_str(), nullptr, 10));
    if (schema == Schema::Foreign)
        return refuse(fmt::format(
            "{} is not a usable save store (it is another program's database); it was left "
            "untouched",
            path));
    if (schema == Schema::OursDamaged) return damaged("its table is not the store's");
    // Checked before the journal mode is set: a damaged file that is refused stays as it was.
    // The whole check, not the quick one: a key index that disagrees with the table would
    // make one slot read differently by key and in the listing (a store is small).
    std::string check;
    if (!queryText(db, "PRAGMA integrity_check", check, why)) return failed(why);
    if (check != "ok") return damaged(check);
    std::string mode;
    if (!queryText(db, kJournalPragma, mode, why)) return failed(why);
    if (mode != kJournalMode) return unusable("journal mode " + mode);
    if (!exec(db, "PRAGMA synchronous=NORMAL", why)) return failed(why);
    if (schema == Schema::Empty) {
        const std::string create = fmt::format(
            "BEGIN IMMEDIATE; {}; PRAGMA application_id={}; COMMIT", kSchemaSql, kApplicationId);
        // Closing the connection rolls back whatever of it was done.
        if (!exec(db, create.c_str(), why)) return failed(why);
    } else if (applicationId != std::to_string(kApplicationId)) {
        // A store from before the stamp: stamped now, or at a later start if this write fails.
        exec(db, fmt::format("PRAGMA application_id={}", kApplicationId).c_str(), why);
    }
    if (!store->prepare(why)) return failed(why);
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
        // Rows of a kind we do not know are no slots (as in every other read).
        {&st_->count,
         "SELECT count(*) FROM slots WHERE typeof(key) = 'text' AND typeof(kind) = 'text' AND"
         " kind IN ('int', 'float', 'string')"},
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
    flush();
    st_.reset();
    sqlite3_close(db_);
}

void SqliteStore::fail(const char* what) {
    lastError_ = fmt::format("save store {}: {} failed: {}", path_, what, failureText(db_));
    if (failing_) return;
    failing_ = true;
    Log::warn(
        fmt::format("{}; saving fails, the game keeps its values and saves them again when it can",
                    lastError_));
}

void SqliteStore::saved() {
    pending_.clear();
    pendingDeleteAll_ = false;
    if (!failing_) return;
    failing_ = false;
    lastError_.clear();
    Log::warn(fmt::format("save store {}: saving works again", path_));
}

bool SqliteStore::beginIfNeeded() {
    if (inTransaction_) return true;
    std::string why;
    // IMMEDIATE takes the write lock now, so the frame's commit cannot meet a busy upgrade.
    if (!exec(db_, "BEGIN IMMEDIATE", why)) {
        fail("begin");
        return false;
    }
    inTransaction_ = true;
    return true;
}

bool SqliteStore::step(sqlite3_stmt* st, const char* what) {
    if (sqlite3_step(st) == SQLITE_DONE) return true;
    fail(what);
    inTransaction_ = !sqlite3_get_autocommit(db_);
    return false;
}

bool SqliteStore::apply(std::string_view key, const std::optional<Slot>& slot) {
    if (!slot) {
        sqlite3_stmt* st = st_->removeOne;
        StepGuard guard{st};
        bindKey(st, 1, key);
        return step(st, "delete");
    }
    sqlite3_stmt* st = st_->upsert;
    StepGuard guard{st};
    bindKey(st, 1, key);
    sqlite3_bind_text(st, 2, kindName(slot->kind), -1, SQLITE_STATIC);
    if (slot->kind == SlotKind::Int) sqlite3_bind_int(st, 3, slot->i);
    if (slot->kind == SlotKind::Float) sqlite3_bind_double(st, 4, slot->f);
    if (slot->kind == SlotKind::String)
        sqlite3_bind_text(st, 5, slot->s.data(), static_cast<int>(slot->s.size()),
                          SQLITE_TRANSIENT);
    return step(st, "write");
}

// Writes every kept write again into a transaction (they are whole values, so writing one
// twice does no harm).
bool SqliteStore::replay() {
    if (!beginIfNeeded()) return false;
    if (pendingDeleteAll_) {
        sqlite3_stmt* st = st_->removeAll;
        StepGuard guard{st};
        if (!step(st, "delete all")) return false;
    }
    for (const auto& [key, slot] : pending_)
        if (!apply(key, slot)) return false;
    return true;
}

void SqliteStore::write(std::string_view key, SlotKind kind, int32_t i, float f,
                        std::string_view s) {
    ++revision_;
    Slot slot{std::string(key), kind, i, f, std::string(s)};
    auto it = pending_.find(key);
    if (it == pending_.end()) it = pending_.emplace(std::string(key), std::nullopt).first;
    it->second = slot;
    // While saving fails the write waits in pending_ for the next attempt.
    if (!failing_ && beginIfNeeded()) apply(key, slot);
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

bool SqliteStore::fileSlot(std::string_view key, Slot& out) const {
    sqlite3_stmt* st = st_->select;
    StepGuard guard{st};
    bindKey(st, 1, key);
    if (sqlite3_step(st) != SQLITE_ROW) return false;
    if (!kindFromColumn(st, 0, out.kind)) return false;
    out.key.assign(key);
    out.i = intSlot(sqlite3_column_int64(st, 1));
    out.f = static_cast<float>(sqlite3_column_double(st, 2));
    const unsigned char* text = sqlite3_column_text(st, 3);
    out.s.assign(text ? reinterpret_cast<const char*>(text) : "",
                 static_cast<size_t>(sqlite3_column_bytes(st, 3)));
    return true;
}

bool SqliteStore::readSlot(std::string_view key, Slot& out) const {
    if (failing_) {
        if (auto it = pending_.find(key); it != pending_.end()) {
            if (!it->second) return false;
            out = *it->second;
            return true;
        }
        if (pendingDeleteAll_) return false;
    }
    return fileSlot(key, out);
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
    Slot s;
    return readSlot(key, s);
}

void SqliteStore::deleteKey(std::string_view key) {
    ++revision_;
    auto it = pending_.find(key);
    if (it == pending_.end())
        pending_.emplace(std::string(key), std::nullopt);
    else
        it->second.reset();
    if (!failing_ && beginIfNeeded()) apply(key, std::nullopt);
}

void SqliteStore::deleteAll() {
    ++revision_;
    pending_.clear();
    pendingDeleteAll_ = true;
    if (failing_ || !beginIfNeeded()) return;
    sqlite3_stmt* st = st_->removeAll;
    StepGuard guard{st};
    step(st, "delete all");
}

std::vector<Slot> SqliteStore::slots() const {
    std::vector<Slot> out;
    {
        sqlite3_stmt* st = st_->all;
        StepGuard guard{st};
        while (!(failing_ && pendingDeleteAll_) && sqlite3_step(st) == SQLITE_ROW) {
            Slot s;
            // A key that is not text (a blob another program wrote) is found by no lookup.
            if (sqlite3_column_type(st, 0) != SQLITE_TEXT) continue;
            const unsigned char* key = sqlite3_column_text(st, 0);
            s.key.assign(key ? reinterpret_cast<const char*>(key) : "",
                         static_cast<size_t>(sqlite3_column_bytes(st, 0)));
            if (!kindFromColumn(st, 1, s.kind)) continue;
            s.i = intSlot(sqlite3_column_int64(st, 2));
            s.f = static_cast<float>(sqlite3_column_double(st, 3));
            const unsigned char* text = sqlite3_column_text(st, 4);
            s.s.assign(text ? reinterpret_cast<const char*>(text) : "",
                       static_cast<size_t>(sqlite3_column_bytes(st, 4)));
            out.push_back(std::move(s));
        }
    }
    if (!failing_) return out;
    // The kept writes over the file's slots, still sorted by key.
    std::map<std::string, Slot> merged;
    for (Slot& s : out) merged.emplace(s.key, std::move(s));
    for (const auto& [key, slot] : pending_) {
        if (slot)
            merged[key] = *slot;
        else
            merged.erase(key);
    }
    out.clear();
    for (auto& [key, slot] : merged) out.push_back(std::move(slot));
    return out;
}

size_t SqliteStore::slotCount() const {
    if (failing_) return slots().size();
    sqlite3_stmt* st = st_->count;
    StepGuard guard{st};
    if (sqlite3_step(st) != SQLITE_ROW) return 0;
    return static_cast<size_t>(sqlite3_column_int64(st, 0));
}

void SqliteStore::commit() {
    if (!inTransaction_ && !unsaved()) return;
    if (failing_) {
        const auto now = std::chrono::steady_clock::now();
        if (now < nextTry_) return;
        nextTry_ = now + kRetryEvery;
        if (!replay()) return;
    }
    std::string why;
    if (!exec(db_, "COMMIT", why)) {
        // A failed COMMIT may leave the transaction open (busy) or rolled back (disk full,
        // I/O error); either way the writes stay in pending_ for the next attempt.
        fail("commit");
        inTransaction_ = !sqlite3_get_autocommit(db_);
        nextTry_ = std::chrono::steady_clock::now() + kRetryEvery;
        return;
    }
    inTransaction_ = !sqlite3_get_autocommit(db_);
    saved();
}

void SqliteStore::flush() {
    nextTry_ = {};
    commit();
}

void SqliteStore::rollback() {
    ++revision_;
    pending_.clear();
    pendingDeleteAll_ = false;
    failing_ = false;
    if (!inTransaction_) return;
    std::string why;
    if (!exec(db_, "ROLLBACK", why)) fail("rollback");
    inTransaction_ = !sqlite3_get_autocommit(db_);
}

}  // namespace ch
