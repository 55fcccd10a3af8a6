// The back end's records: registered players with every login they sent, event-log entries
// and progress reports, each with its fields in the order received. One implementation per
// database kind (an SQLite file, or PostgreSQL shared by many servers); all are safe to share
// between the server's threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/FormFields.h"

namespace ch::server {

// When a request reached the server: its receive time (UTC text, for people) and its place in
// the order of arrival (microseconds since 1970 at its request line, strictly rising within
// one process), which the report sorts by. Requests of one connection arrive as the client
// sent them; requests from many connections in the order the server first saw them.
struct Arrival {
    std::string receivedAt;
    int64_t order = 0;
};

// One row of a read query; columns count from 0.
class ResultRow {
  public:
    virtual ~ResultRow() = default;
    virtual std::string text(int column) const = 0;
    virtual int64_t integer(int column) const = 0;
    virtual bool isNull(int column) const = 0;
};

// Fixed query texts, run inside ServerDatabase::read.
class ReadSession {
  public:
    virtual ~ReadSession() = default;
    virtual bool query(const char* sql, const std::function<void(const ResultRow&)>& row,
                       std::string* error) = 0;
};

// A player's request to be paid a withdrawal tier. The account is the player's payment
// address: personal data, kept for the operator's payouts and shown only redacted elsewhere.
struct PayoutRecord {
    std::string requestId;  // made by the game; the same request sent again carries it again
    std::string userId;
    int64_t tier = 0;
    int64_t amount = 0;
    std::string account;
};

class ServerDatabase {
  public:
    virtual ~ServerDatabase() = default;

    // The player's id for this random key, registering the key on first sight (ids rise
    // from 100001); the login's fields are kept either way.
    virtual std::optional<int64_t> recordLogin(const std::string& randomKey,
                                               const FieldList& fields,
                                               const std::string& receivedAt,
                                               std::string* error) = 0;
    virtual bool recordEvent(int64_t operateId, const std::string& userId, const FieldList& fields,
                             const Arrival& arrival, std::string* error) = 0;
    virtual bool recordProgress(const std::string& userId, const FieldList& fields,
                                const Arrival& arrival, std::string* error) = 0;
    // The id the request is stored under: a request id seen before answers the id it got
    // then, and nothing is stored again.
    virtual std::optional<int64_t> recordPayout(const PayoutRecord& payout, const Arrival& arrival,
                                                std::string* error) = 0;
    // The configuration document a starting server answers with, kept when it differs from
    // the last one kept, so that the report can show what players are being sent.
    virtual bool recordServedConfig(const std::string& document, const std::string& since,
                                    std::string* error) = 0;

    // True when the database answers a query now.
    virtual bool ping(std::string* error) = 0;

    // Runs body in one read transaction, so that its queries agree with each other.
    virtual bool read(const std::function<bool(ReadSession&)>& body, std::string* error) = 0;
};

// "postgresql://..." and "postgres://..." name a PostgreSQL database; anything else is a file.
bool isPostgresTarget(const std::string& target);

// The target for messages: a password in a postgresql:// address becomes "***".
std::string printableTarget(const std::string& target);

// Opens the database and makes the schema. With create false nothing is made: a missing
// SQLite file or missing tables are an error (the report must not invent an empty database).
// poolSize bounds the connections a PostgreSQL database keeps open.
std::unique_ptr<ServerDatabase> openServerDatabase(const std::string& target, bool create,
                                                   int poolSize, std::string* error);

}  // namespace ch::server
