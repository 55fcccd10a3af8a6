// The back end's records: registered players with every login they sent, event-log entries
// and progress reports, each with its fields in the order received. Safe to share between
// the server's worker threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/FormFields.h"
#include "server/Sqlite.h"

namespace ch::server {

class ServerDatabase {
  public:
    // Opens the file and makes the schema. With create false a missing file is an error
    // (the report must not invent an empty database).
    static std::unique_ptr<ServerDatabase> open(const std::string& path, bool create,
                                                std::string* error);

    // The player's id for this random key, registering the key on first sight; the login's
    // fields are kept either way.
    std::optional<int64_t> recordLogin(const std::string& randomKey, const FieldList& fields,
                                       const std::string& receivedAt, std::string* error);
    bool recordEvent(int64_t operateId, const std::string& userId, const FieldList& fields,
                     const std::string& receivedAt, std::string* error);
    bool recordProgress(const std::string& userId, const FieldList& fields,
                        const std::string& receivedAt, std::string* error);

    // For readers (the report): the connection, used under lock().
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }
    SqliteDatabase& sql() { return *db_; }

  private:
    explicit ServerDatabase(std::unique_ptr<SqliteDatabase> db) : db_(std::move(db)) {}
    bool makeSchema(std::string* error);
    bool insertFields(const char* sql, int64_t ownerId, const FieldList& fields);
    bool fail(std::string* error);

    std::mutex mutex_;
    std::unique_ptr<SqliteDatabase> db_;
};

}  // namespace ch::server
