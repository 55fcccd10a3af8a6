// The records in one SQLite file: the default, with no set-up. WAL journal with
// synchronous=NORMAL: a write is acknowledged once it is in the WAL, which survives a crash
// of the server; a power loss may take the last writes not yet checkpointed.
#pragma once

#include <memory>
#include <mutex>

#include "server/ServerDatabase.h"
#include "server/Sqlite.h"

namespace ch::server {

class SqliteServerDatabase : public ServerDatabase {
  public:
    static std::unique_ptr<SqliteServerDatabase> open(const std::string& path, bool create,
                                                      std::string* error);
    ~SqliteServerDatabase() override;

    std::optional<int64_t> recordLogin(const std::string& randomKey, const FieldList& fields,
                                       const std::string& receivedAt, std::string* error) override;
    bool recordEvent(int64_t operateId, const std::string& userId, const FieldList& fields,
                     const Arrival& arrival, std::string* error) override;
    bool recordProgress(const std::string& userId, const FieldList& fields, const Arrival& arrival,
                        std::string* error) override;
    std::optional<int64_t> recordPayout(const PayoutRecord& payout, const Arrival& arrival,
                                        std::string* error) override;
    bool recordServedConfig(const std::string& document, const std::string& since,
                            std::string* error) override;
    bool ping(std::string* error) override;
    bool read(const std::function<bool(ReadSession&)>& body, std::string* error) override;

  private:
    explicit SqliteServerDatabase(std::unique_ptr<SqliteDatabase> db);
    bool makeSchema(bool create, std::string* error);
    bool prepareStatements(std::string* error);
    bool insertFields(SqliteStatement& insert, int64_t ownerId, const FieldList& fields);
    // Runs the bound record insert, then one row per field, in one transaction.
    bool insertRecord(SqliteStatement& record, SqliteStatement& fieldRows, const FieldList& fields,
                      std::string* error);
    bool fail(std::string* error);

    std::mutex mutex_;
    std::unique_ptr<SqliteDatabase> db_;
    // Prepared once: statement preparation costs more than the inserts themselves.
    struct Statements;
    std::unique_ptr<Statements> statements_;
};

}  // namespace ch::server
