/*
 * Wraps the SQLite C calls so that destructors release what was opened. A connection hands out
 * statements through prepare; a statement is run by reset, bind and step, and its columns are read
 * while step has just returned true. After opening, failures come back as false or as an invalid
 * statement, and their text stays with the connection, to be read through lastError before another
 * call replaces it.
 */
#include "server/Sqlite.h"

#include <sqlite3.h>

namespace ch::server {

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : stmt_(other.stmt_), failed_(other.failed_) {
    // The source is emptied so that only one of the two finalizes the handle.
    other.stmt_ = nullptr;
}

SqliteStatement::~SqliteStatement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

bool SqliteStatement::bind(int index, std::string_view text) {
    if (!stmt_) return false;
    // An empty view may carry a null pointer, which SQLite would store as NULL.
    const char* data = text.data() ? text.data() : "";
    return sqlite3_bind_text(stmt_, index, data, static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

bool SqliteStatement::bind(int index, int64_t value) {
    if (!stmt_) return false;
    return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool SqliteStatement::step() {
    if (!stmt_) {
        // A statement that did not compile reports failed() from here on, so a caller that only
        // steps still sees the error.
        failed_ = true;
        return false;
    }
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) failed_ = true;
    return false;
}

void SqliteStatement::reset() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    failed_ = false;
}

std::string SqliteStatement::text(int column) const {
    const unsigned char* data = sqlite3_column_text(stmt_, column);
    if (!data) return {};
    // The size is asked for after the text, because sqlite3_column_text may convert the value and
    // the count is that of the converted form.
    int size = sqlite3_column_bytes(stmt_, column);
    return std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::string& path, bool create,
                                                     std::string* error) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (create) flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        // A failed open usually still yields a handle, which has to be closed.
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    return std::unique_ptr<SqliteDatabase>(new SqliteDatabase(db));
}

SqliteDatabase::~SqliteDatabase() {
    // sqlite3_close refuses while statements are unfinalized, so they have to be destroyed before
    // their connection.
    sqlite3_close(db_);
}

bool SqliteDatabase::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

SqliteStatement SqliteDatabase::prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) stmt = nullptr;
    return SqliteStatement(stmt);
}

int64_t SqliteDatabase::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

std::string SqliteDatabase::lastError() const {
    return sqlite3_errmsg(db_);
}

}  // namespace ch::server
