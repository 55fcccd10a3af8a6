// The player's key-value store in an SQLite file. One table of slots (key, kind, value);
// writes gather in a transaction begun at the first write and made durable by commit(),
// which the engine calls at the end of every frame and the programs call on quit and when
// they go to the background. A process killed at any moment reopens with every committed
// frame whole and no part of an uncommitted one.
//
// Durability: WAL journal with synchronous=NORMAL. A commit is in the WAL file (in the OS's
// hands) before commit() returns, so killing the process loses nothing committed; only a
// power cut or OS crash can lose the last commits, never tear one. FULL would add an fsync to
// every frame, which we do not want at 60 frames a second.
#pragma once
#include <memory>
#include <string>

#include "storage/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ch {

class SqliteStore : public KeyValueStore {
  public:
    // Opens (or creates) the store file. A file that is not a store, is damaged or cannot be
    // opened gives nullptr and a message in error; the file is left as it was.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error);
    ~SqliteStore() override;  // commits what is pending
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    void setInt(std::string_view key, int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    int32_t getInt(std::string_view key) const override;
    float getFloat(std::string_view key) const override;
    std::string getString(std::string_view key) const override;
    bool hasKey(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    std::vector<Slot> slots() const override;
    size_t slotCount() const override;
    std::optional<SlotKind> kindOf(std::string_view key) const override;
    void commit() override;

    // Drops the writes since the last commit.
    void rollback();
    bool inTransaction() const { return inTransaction_; }
    const std::string& path() const { return path_; }
    // The last failure of a write or commit ("" when none); each failure is also logged.
    const std::string& lastError() const { return lastError_; }

  private:
    struct Statements;
    SqliteStore(sqlite3* db, std::string path);
    bool prepare(std::string& error);
    void beginIfNeeded();
    void write(std::string_view key, SlotKind kind, int32_t i, float f, std::string_view s);
    bool readSlot(std::string_view key, Slot& out) const;
    void fail(const char* what);

    sqlite3* db_;
    std::string path_;
    std::unique_ptr<Statements> st_;
    bool inTransaction_ = false;
    std::string lastError_;
};

}  // namespace ch
