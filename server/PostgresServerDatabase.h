// The records in a PostgreSQL database that any number of servers share: every request is
// one statement on a pooled connection, so a server holds no state between requests. The
// players' unique random key decides ids when two servers register one key at once.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/ServerDatabase.h"

struct pg_conn;

namespace ch::server {

class PostgresServerDatabase : public ServerDatabase {
  public:
    // url: "postgresql://user@host:port/database?..."; poolSize: connections kept at most.
    static std::unique_ptr<PostgresServerDatabase> open(const std::string& url, bool create,
                                                        int poolSize, std::string* error);
    ~PostgresServerDatabase() override;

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
    PostgresServerDatabase(std::string url, int poolSize) : url_(std::move(url)), max_(poolSize) {}
    // Makes the tables, or brings them up to this version, on one connection.
    bool makeSchema(pg_conn* conn, std::string* error);

    // A connection from the pool (made when none is free), or nullptr with error set.
    pg_conn* acquire(std::string* error);
    // A broken connection is dropped with the idle ones; the next acquire makes a new one.
    void release(pg_conn* conn);
    // Runs one statement on a pooled connection. A connection found broken (the database
    // restarted since it was last used) is replaced and the statement sent once more.
    bool run(const std::function<bool(pg_conn*)>& statement, std::string* error);

    std::string url_;
    int max_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<pg_conn*> idle_;
    int open_ = 0;
};

}  // namespace ch::server
