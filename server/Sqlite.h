// A thin owner of an SQLite connection and its prepared statements. Values only ever reach
// SQL through bound parameters; the statement texts are fixed in this program.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace ch::server {

class SqliteStatement {
  public:
    explicit SqliteStatement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    bool valid() const { return stmt_ != nullptr; }
    // Parameter indexes count from 1, as in SQLite.
    bool bind(int index, std::string_view text);
    bool bind(int index, int64_t value);
    // True while a row is available; false at the end or on an error (see failed()).
    bool step();
    // Makes the statement ready to run again with new bindings.
    void reset();
    bool failed() const { return failed_; }
    std::string text(int column) const;
    int64_t integer(int column) const;
    bool isNull(int column) const;

  private:
    sqlite3_stmt* stmt_;
    bool failed_ = false;
};

class SqliteDatabase {
  public:
    // Opens (and with create, makes) the file. Returns nullptr and sets error on failure.
    static std::unique_ptr<SqliteDatabase> open(const std::string& path, bool create,
                                                std::string* error);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Runs fixed statement text without parameters (schema, pragmas, transactions).
    bool exec(const char* sql);
    SqliteStatement prepare(const char* sql);
    int64_t lastInsertId() const;
    std::string lastError() const;

  private:
    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

}  // namespace ch::server
