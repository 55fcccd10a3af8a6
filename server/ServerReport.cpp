#include "server/ServerReport.h"

#include <fmt/format.h>

namespace ch::server {
namespace {

using Json = nlohmann::ordered_json;

bool queryFailed(SqliteStatement& stmt, ServerDatabase& db, std::string* error) {
    if (!stmt.failed() && stmt.valid()) return false;
    if (error) *error = db.sql().lastError();
    return true;
}

bool addPlayers(ServerDatabase& db, Json& out, std::string* error) {
    auto rows = db.sql().prepare(
        "SELECT p.id, p.random_key, p.first_seen, p.last_seen, l.id, l.received_at, f.name, "
        "f.value FROM players p "
        "LEFT JOIN logins l ON l.player_id = p.id "
        "LEFT JOIN login_fields f ON f.login_id = l.id "
        "ORDER BY p.id, l.id, f.position");
    Json players = Json::array();
    int64_t playerId = -1;
    int64_t loginId = -1;
    while (rows.step()) {
        if (rows.integer(0) != playerId) {
            playerId = rows.integer(0);
            loginId = -1;
            Json player;
            player["id"] = playerId;
            player["randomKey"] = rows.text(1);
            player["firstSeen"] = rows.text(2);
            player["lastSeen"] = rows.text(3);
            player["logins"] = Json::array();
            players.push_back(std::move(player));
        }
        Json& logins = players.back()["logins"];
        if (!rows.isNull(4) && rows.integer(4) != loginId) {
            loginId = rows.integer(4);
            Json login;
            login["receivedAt"] = rows.text(5);
            login["fields"] = Json::object();
            logins.push_back(std::move(login));
        }
        if (loginId != -1 && !rows.isNull(6)) {
            Json& fields = logins.back()["fields"];
            if (!fields.contains(rows.text(6))) fields[rows.text(6)] = rows.text(7);
        }
    }
    if (queryFailed(rows, db, error)) return false;
    out["players"] = std::move(players);
    return true;
}

// Counts of one table grouped by one column, in the column's order.
bool addCounts(ServerDatabase& db, const char* sql, Json& out, std::string* error) {
    auto rows = db.sql().prepare(sql);
    out = Json::object();
    while (rows.step()) out[rows.text(0)] = rows.integer(1);
    return !queryFailed(rows, db, error);
}

bool addTotal(ServerDatabase& db, const char* sql, Json& out, std::string* error) {
    auto rows = db.sql().prepare(sql);
    if (!rows.step()) {
        if (error) *error = db.sql().lastError();
        return false;
    }
    out = rows.integer(0);
    return true;
}

// Every record of a kind with its fields in the order received.
bool addRecords(ServerDatabase& db, const char* sql, Json& out, std::string* error) {
    auto rows = db.sql().prepare(sql);
    out = Json::array();
    int64_t recordId = -1;
    while (rows.step()) {
        if (rows.integer(0) != recordId) {
            recordId = rows.integer(0);
            Json record;
            record["id"] = recordId;
            record["receivedAt"] = rows.text(1);
            record["fields"] = Json::object();
            out.push_back(std::move(record));
        }
        // A name sent twice shows its first value here; the database keeps both.
        Json& fields = out.back()["fields"];
        if (!fields.contains(rows.text(2))) fields[rows.text(2)] = rows.text(3);
    }
    return !queryFailed(rows, db, error);
}

}  // namespace

std::optional<nlohmann::ordered_json> buildReport(ServerDatabase& db, bool withRecords,
                                                  std::string* error) {
    auto guard = db.lock();
    // One read transaction, so that the counts agree with each other.
    if (!db.sql().exec("BEGIN")) {
        if (error) *error = db.sql().lastError();
        return std::nullopt;
    }
    Json report;
    bool ok =
        addPlayers(db, report, error) &&
        addTotal(db, "SELECT COUNT(*) FROM events", report["eventCount"], error) &&
        addCounts(db,
                  "SELECT operate_id, COUNT(*) FROM events GROUP BY operate_id "
                  "ORDER BY operate_id",
                  report["eventsByOperateId"], error) &&
        addTotal(db, "SELECT COUNT(*) FROM progress_reports", report["progressCount"], error) &&
        addCounts(db,
                  "SELECT user_id, COUNT(*) FROM progress_reports GROUP BY user_id "
                  "ORDER BY user_id",
                  report["progressByUser"], error);
    if (ok && withRecords) {
        ok = addRecords(db,
                        "SELECT e.id, e.received_at, f.name, f.value FROM events e "
                        "JOIN event_fields f ON f.event_id = e.id ORDER BY e.id, f.position",
                        report["events"], error) &&
             addRecords(db,
                        "SELECT r.id, r.received_at, f.name, f.value FROM progress_reports r "
                        "JOIN progress_fields f ON f.report_id = r.id "
                        "ORDER BY r.id, f.position",
                        report["progress"], error);
    }
    db.sql().exec("COMMIT");
    if (!ok) return std::nullopt;
    return report;
}

std::string reportText(const nlohmann::ordered_json& report) {
    return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace ch::server
