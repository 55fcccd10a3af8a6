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
//
// A commit that fails (disk full, the file locked by another program) loses nothing: the
// writes since the last good commit are kept and written again with the next frame's, so
// the file always holds one whole frame, and reads meanwhile see what the game wrote.
// Saving failing is logged once (and once when it works again); unsaved() tells a program
// at its end whether everything reached the file.
#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "storage/KeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ch {

class SqliteStore : public KeyValueStore {
  public:
    // What open does with a damaged file (not a database, or one that fails its check).
    enum class OnDamage {
        Refuse,     // nullptr and a message; the file is left as it was
        MoveAside,  // renamed beside itself with the date, logged, and a fresh store begun
    };
    // Opens (or creates) the store file. A file that cannot be opened, another program's
    // database, or a disk too full to open on gives nullptr and a message in error and is
    // left untouched (a store this call began is removed again); a damaged file is handled as
    // onDamage says (movedAside, when given, gets the new name). A store is known as ours by
    // the stamp in its header, or, in stores from before the stamp, by the names of its
    // table and index: then any other schema is damage. Damage is what SQLite reports as
    // such, or a failed check; a full disk or an I/O error never is.
    // Also makes writes past a file-size limit fail (as on a full disk) instead of ending
    // the process with SIGXFSZ.
    static std::unique_ptr<SqliteStore> open(const std::string& path, std::string& error,
                                             OnDamage onDamage = OnDamage::Refuse,
                                             std::string* movedAside = nullptr);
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
    bool unsaved() const override { return !pending_.empty() || pendingDeleteAll_; }
    // Counts this handle's writes, deletes and rollbacks; another program writing the file
    // is not seen (the save lock keeps one game on a save).
    std::optional<uint64_t> revision() const override { return revision_; }

    // One attempt now, whatever the retry pacing (programs call it at their end).
    void flush();
    // Drops the writes since the last commit.
    void rollback();
    bool inTransaction() const { return inTransaction_; }
    // How long a write waits for another program's lock before it counts as failing.
    static constexpr int kBusyWaitMs = 100;
    // While saving fails, a new attempt is made at most this often (each may wait kBusyWaitMs).
    static constexpr std::chrono::milliseconds kRetryEvery{1000};
    const std::string& path() const { return path_; }
    // The last failure of a write or commit ("" when none); each failure is also logged.
    const std::string& lastError() const { return lastError_; }

  private:
    struct Statements;
    SqliteStore(sqlite3* db, std::string path);
    bool prepare(std::string& error);
    bool beginIfNeeded();
    void write(std::string_view key, SlotKind kind, int32_t i, float f, std::string_view s);
    bool readSlot(std::string_view key, Slot& out) const;
    bool fileSlot(std::string_view key, Slot& out) const;
    bool step(sqlite3_stmt* st, const char* what);
    bool apply(std::string_view key, const std::optional<Slot>& slot);
    bool replay();
    void fail(const char* what);
    void saved();

    sqlite3* db_;
    std::string path_;
    std::unique_ptr<Statements> st_;
    bool inTransaction_ = false;
    std::string lastError_;
    // The writes since the last good commit (an empty value: deleted), and whether a
    // delete-all came first. While failing_ they may be missing from the file's transaction,
    // so reads look here first.
    std::map<std::string, std::optional<Slot>, std::less<>> pending_;
    bool pendingDeleteAll_ = false;
    bool failing_ = false;
    uint64_t revision_ = 0;
    std::chrono::steady_clock::time_point nextTry_{};
};

}  // namespace ch
