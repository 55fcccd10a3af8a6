/*
 * Turns the stored records into two JSON documents, the report and the payout list, and renders a
 * report as text. Each document is built inside one ServerDatabase::read call, so its numbers
 * describe a single state of the database. Small helpers run one fixed query apiece and fold its
 * rows into a JSON value; the first to return false ends the chain, and the builder then returns
 * nothing instead of a half-filled document.
 */
#include "server/ServerReport.h"

#include <fmt/format.h>

namespace ch::server {
namespace {

using Json = nlohmann::ordered_json;

// The joins give flat rows, one per login field, with the player and login columns repeated. The
// query sorts by player, login and position, so a changed id marks the start of a new object;
// without that order one player could appear several times.
bool addPlayers(ReadSession& db, Json& out, std::string* error) {
    Json players = Json::array();
    int64_t playerId = -1;
    int64_t loginId = -1;
    bool ok = db.query(
        "SELECT p.id, p.random_key, p.first_seen, p.last_seen, l.id, l.received_at, f.name, "
        "f.value FROM players p "
        "LEFT JOIN logins l ON l.player_id = p.id "
        "LEFT JOIN login_fields f ON f.login_id = l.id "
        "ORDER BY p.id, l.id, f.position",
        [&](const ResultRow& row) {
            if (row.integer(0) != playerId) {
                playerId = row.integer(0);
                // Reset so that the new player's first login opens its own entry, and a player
                // without logins skips the field step below.
                loginId = -1;
                Json player;
                player["id"] = playerId;
                player["randomKey"] = row.text(1);
                player["firstSeen"] = row.text(2);
                player["lastSeen"] = row.text(3);
                player["logins"] = Json::array();
                players.push_back(std::move(player));
            }
            Json& logins = players.back()["logins"];
            // The left joins keep a player with no logins as one row with null login columns,
            // which leaves its logins array empty. A login without fields likewise keeps an empty
            // fields object.
            if (!row.isNull(4) && row.integer(4) != loginId) {
                loginId = row.integer(4);
                Json login;
                login["receivedAt"] = row.text(5);
                login["fields"] = Json::object();
                logins.push_back(std::move(login));
            }
            if (loginId != -1 && !row.isNull(6)) {
                Json& fields = logins.back()["fields"];
                if (!fields.contains(row.text(6))) fields[row.text(6)] = row.text(7);
            }
        },
        error);
    out["players"] = std::move(players);
    return ok;
}

// Counts of one table grouped by one column, in the column's order.
bool addCounts(ReadSession& db, const char* sql, Json& out, std::string* error) {
    out = Json::object();
    return db.query(
        sql, [&](const ResultRow& row) { out[row.text(0)] = row.integer(1); }, error);
}

bool addTotal(ReadSession& db, const char* sql, Json& out, std::string* error) {
    out = 0;
    return db.query(
        sql, [&](const ResultRow& row) { out = row.integer(0); }, error);
}

// Every record of a kind with its fields in the order received.
bool addRecords(ReadSession& db, const char* sql, Json& out, std::string* error) {
    // Rows of one record must be adjacent, as each id is compared with the previous one alone. The
    // first row has to differ from -1, so that a record exists before out.back() is used.
    out = Json::array();
    int64_t recordId = -1;
    return db.query(
        sql,
        [&](const ResultRow& row) {
            if (row.integer(0) != recordId) {
                recordId = row.integer(0);
                Json record;
                record["id"] = recordId;
                record["receivedAt"] = row.text(1);
                record["fields"] = Json::object();
                out.push_back(std::move(record));
            }
            // A name sent twice shows its first value here; the database keeps both.
            Json& fields = out.back()["fields"];
            if (!fields.contains(row.text(2))) fields[row.text(2)] = row.text(3);
        },
        error);
}

// addPayouts reads these columns by number, so a change to the list must be made there too. The id
// settles the order of rows with an equal arrival.
constexpr const char* kPayouts =
    "SELECT id, received_at, request_id, user_id, tier, amount, account FROM payouts "
    "ORDER BY arrival, id";

bool addPayouts(ReadSession& db, bool whole, Json& out, std::string* error) {
    out = Json::array();
    return db.query(
        kPayouts,
        [&](const ResultRow& row) {
            Json p;
            p["id"] = row.integer(0);
            p["receivedAt"] = row.text(1);
            p["requestId"] = row.text(2);
            p["userId"] = row.text(3);
            p["tier"] = row.integer(4);
            p["amount"] = row.integer(5);
            p["account"] = whole ? row.text(6) : redactAccount(row.text(6));
            out.push_back(std::move(p));
        },
        error);
}

}  // namespace

std::string redactAccount(const std::string& account) {
    const size_t at = account.find('@');
    if (at == std::string::npos || at == 0 || account.find('@', at + 1) != std::string::npos)
        return "***";
    return account.substr(0, 1) + "***" + account.substr(at);
}

std::optional<nlohmann::ordered_json> buildPayoutList(ServerDatabase& db, std::string* error) {
    Json list;
    bool ok = db.read([&](ReadSession& session) { return addPayouts(session, true, list, error); },
                      error);
    if (!ok) return std::nullopt;
    return list;
}

std::optional<nlohmann::ordered_json> buildReport(ServerDatabase& db, bool withRecords,
                                                  std::string* error) {
    Json report;
    bool ok = db.read(
        [&](ReadSession& session) {
            // The order of this chain is the order of keys in the output. ordered_json holds its
            // members in a vector, so a reference such as report["eventCount"] may dangle once
            // another key is added; each is therefore taken in the call that uses it.
            bool done =
                addPlayers(session, report, error) &&
                addTotal(session, "SELECT COUNT(*) FROM events", report["eventCount"], error) &&
                addCounts(session,
                          "SELECT operate_id, COUNT(*) FROM events GROUP BY operate_id "
                          "ORDER BY operate_id",
                          report["eventsByOperateId"], error) &&
                addTotal(session, "SELECT COUNT(*) FROM progress_reports", report["progressCount"],
                         error) &&
                addCounts(session,
                          "SELECT user_id, COUNT(*) FROM progress_reports GROUP BY user_id "
                          "ORDER BY user_id",
                          report["progressByUser"], error) &&
                addTotal(session, "SELECT COUNT(*) FROM payouts", report["payoutCount"], error);
            if (done && withRecords) done = addPayouts(session, false, report["payouts"], error);
            if (done && withRecords) {
                // These are inner joins, so an event or progress report with no field rows adds to
                // the counts above but is not listed.
                done = addRecords(session,
                                  "SELECT e.id, e.received_at, f.name, f.value FROM events e "
                                  "JOIN event_fields f ON f.event_id = e.id "
                                  "ORDER BY e.arrival, e.id, f.position",
                                  report["events"], error) &&
                       addRecords(session,
                                  "SELECT r.id, r.received_at, f.name, f.value "
                                  "FROM progress_reports r "
                                  "JOIN progress_fields f ON f.report_id = r.id "
                                  "ORDER BY r.arrival, r.id, f.position",
                                  report["progress"], error);
            }
            return done;
        },
        error);
    if (!ok) return std::nullopt;
    return report;
}

// Without the replace handler, dump would throw on a stored string that is not valid UTF-8.
std::string reportText(const nlohmann::ordered_json& report) {
    return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace ch::server
