/*
 * Turns one request, already split into method, path, target and body, into a Reply, with no
 * knowledge of sockets. handle() picks a handler by path; the handler parses the fields, checks
 * them and only then calls the database, so a refused request stores nothing. Helpers that can
 * refuse return false and fill an error Reply, which the handler returns unchanged. Requests that
 * record something in order carry an Arrival, whose order number comes from the shared counter
 * lastOrder_.
 */
#include "server/ServerCore.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ch::server {
namespace {

// The device ids are not listed here because either "idfa" or a pair of others will do; login()
// checks that itself.
const std::vector<const char*> kLoginFields = {"gameCode",  "channel",     "version",
                                               "randomKey", "packageName", "country"};
const std::vector<const char*> kConfigFields = {"gameCode", "channel", "version"};
const std::vector<const char*> kLogFields = {"gameCode", "userId", "version", "channel",
                                             "operateId"};
const std::vector<const char*> kProgressFields = {
    "gameCode",  "userId",    "gameVersion", "channel",   "resource1", "resource2",
    "resource3", "resource4", "resource5",   "resource6", "resource7"};

// "kind" is optional and so not listed; payout() treats a missing one as "paypal".
const std::vector<const char*> kPayoutFields = {"gameCode", "userId", "requestId",
                                                "tier",     "amount", "account"};

// Without the replace handler, dump() throws on invalid UTF-8, and error texts can quote client
// input such as an unknown game code.
std::string dumpJson(const nlohmann::ordered_json& j) {
    // Clients may send any bytes; a reply must still be valid UTF-8.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// The game's request ids: 8 to 64 letters, digits and dashes.
bool isRequestId(std::string_view text) {
    if (text.size() < 8 || text.size() > 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              c == '-'))
            return false;
    return true;
}

// A whole number from 1 to a billion.
std::optional<int64_t> positiveCount(std::string_view text) {
    // Ten digits are enough for the largest accepted value, 1000000000, and keep the sum far
    // inside int64_t; 9999999999 gets through the loop and is refused by the range check. Leading
    // zeros count towards the length, so "0000000005" is 5 but one more zero is refused.
    if (text.empty() || text.size() > 10) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 1000000000) return std::nullopt;
    return value;
}

// An address a payment can go to: a name, one "@", a domain with a dot; no blanks.
bool isAccount(std::string_view text) {
    if (text.empty() || text.size() > 254) return false;
    // The "@" must exist, must not come first and must have no second one after it.
    const size_t at = text.find('@');
    if (at == 0 || at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view domain = text.substr(at + 1);
    const size_t dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= domain.size()) return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
    // refused as if they were blanks.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
    return true;
}

// An item shop reward's account ID: 3 to 64 letters, digits, dots, dashes and underscores.
bool isAccountId(std::string_view text) {
    if (text.size() < 3 || text.size() > 64) return false;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// At most nine digits, so log() can hand the text to std::stoll without it throwing or
// overflowing. Zero and leading zeros are accepted.
bool isEventCode(std::string_view text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Drops parameters and outer spaces: "text/plain ; charset=utf-8" gives "text/plain". With no
// semicolon, find() returns npos and substr() keeps the whole text. The result points into the
// caller's buffer and must not outlive it.
std::string_view mediaType(std::string_view contentType) {
    size_t semi = contentType.find(';');
    std::string_view type = contentType.substr(0, semi);
    while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
    while (!type.empty() && type.front() == ' ') type.remove_prefix(1);
    return type;
}

// Folds ASCII letters by hand, so the result does not depend on the process locale.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? a[i] - 'A' + 'a' : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? b[i] - 'A' + 'a' : b[i];
        if (x != y) return false;
    }
    return true;
}

// The database's own message goes to stderr only; the client learns just what could not be stored.
// The caller passes a phrase that fits both sentences, such as "the event".
Reply storeFailed(std::string_view what, const std::string& dbError) {
    fmt::print(stderr, "cubeharbor-server: could not store {}: {}\n", what, dbError);
    return errorReply(500, fmt::format("could not store {}", what));
}

}  // namespace

// The ordered JSON type keeps insertion order, so "code" comes before "msg" in the text.
std::string envelope(int code, std::string_view msg) {
    nlohmann::ordered_json j;
    j["code"] = code;
    j["msg"] = std::string(msg);
    return dumpJson(j);
}

// The HTTP status is repeated as the envelope's "code"; successful replies carry 0 there instead
// of 200.
Reply errorReply(int status, std::string_view reason) {
    return Reply{status, envelope(status, reason), "application/json"};
}

std::string utcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    // The remainder is the part below one second: 1700000000123 ms leaves 123, printed as ".123".
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t seconds = system_clock::to_time_t(now);
    std::tm tm{};
    // gmtime_r fills the caller's own struct, so threads that format times together do not
    // overwrite each other as they could with gmtime.
    gmtime_r(&seconds, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", tm.tm_year + 1900,
                       tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

// clock starts as utcNow and supplies the time texts; the order numbers in arrive() read the
// system clock directly, so another clock does not change them. The database is held as a plain
// pointer and must outlive this object.
ServerCore::ServerCore(ServerCoreConfig config, ServerDatabase* db)
    : clock(utcNow), config_(std::move(config)), db_(db) {}

bool ServerCore::knownGameCode(std::string_view code) const {
    for (const auto& known : config_.gameCodes) {
        if (known == code) return true;
    }
    return false;
}

// Reports the first missing name in list order, then checks the game code. Every list passed in
// must contain "gameCode": the lookup after the loop is dereferenced without a test. error is
// written only when the result is false.
bool ServerCore::checkFields(const FieldList& fields, const std::vector<const char*>& required,
                             Reply* error) const {
    for (const char* name : required) {
        if (!findField(fields, name)) {
            *error = errorReply(400, fmt::format("missing field \"{}\"", name));
            return false;
        }
    }
    const std::string& code = *findField(fields, "gameCode");
    if (!knownGameCode(code)) {
        *error = errorReply(400, fmt::format("unknown game code \"{}\"", code));
        return false;
    }
    return true;
}

// Runs before the body is parsed, so an oversized or wrongly typed body costs no parsing. Size is
// tested first: a body that fails both tests gets 413, not 415.
bool ServerCore::checkForm(std::string_view body, std::string_view contentType,
                           Reply* error) const {
    if (body.size() > config_.maxBodyBytes) {
        *error =
            errorReply(413, fmt::format("request body larger than {} bytes", config_.maxBodyBytes));
        return false;
    }
    if (!equalsIgnoreCase(mediaType(contentType), "application/x-www-form-urlencoded")) {
        *error = errorReply(415, "expected a body of type application/x-www-form-urlencoded");
        return false;
    }
    return true;
}

// Gives a request its time text and a number in microseconds that no other call on this object
// gets.
Arrival ServerCore::arrive() {
    using namespace std::chrono;
    const int64_t now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Strictly rising even when the wall clock steps back or two requests share a tick.
    int64_t last = lastOrder_.load();
    int64_t next = 0;
    // If another thread changed lastOrder_ meanwhile, the failed exchange reloads last and the
    // number is worked out again. With last at 100, a clock at 90 gives 101 and a clock at 250
    // gives 250.
    do {
        next = std::max(now, last + 1);
    } while (!lastOrder_.compare_exchange_weak(last, next));
    return Arrival{clock(), next};
}

// arrival may be null, and then one is taken at dispatch. A caller that passes its own keeps the
// order it fixed earlier, even if the handlers run in another order. Login, config and health
// ignore it.
Reply ServerCore::handle(std::string_view method, std::string_view path, std::string_view target,
                         std::string_view body, std::string_view contentType,
                         const Arrival* arrival) {
    struct Route {
        std::string_view path;
        std::string_view method;
    };
    // The switch below goes by position in this table, so a new row belongs at the end, or the
    // case numbers must move with it. "/healthz" is row 4 and has no case of its own: it is
    // reached through default, as a row without a case would be.
    static constexpr Route kRoutes[] = {{"/api/client/user/getId", "GET"},
                                        {"/api/client/config", "GET"},
                                        {"/api/client/log", "POST"},
                                        {"/api/client/game_progress", "POST"},
                                        {"/healthz", "GET"},
                                        {"/api/client/payout", "POST"}};
    for (size_t i = 0; i < std::size(kRoutes); ++i) {
        if (kRoutes[i].path != path) continue;
        // Each path has one row, so a wrong method can be answered at once without looking at
        // later rows.
        if (kRoutes[i].method != method) {
            Reply reply = errorReply(405, fmt::format("use {} for this path", kRoutes[i].method));
            return reply;
        }
        switch (i) {
            case 0:
                return login(queryOf(target));
            case 1:
                return config(queryOf(target));
            case 2:
                return log(body, contentType, arrival ? *arrival : arrive());
            case 3:
                return progress(body, contentType, arrival ? *arrival : arrive());
            case 5:
                return payout(body, contentType, arrival ? *arrival : arrive());
            default:
                return health();
        }
    }
    return errorReply(404, "no such path");
}

Reply ServerCore::login(std::string_view query) {
    FieldList fields = parseUrlEncoded(query);
    Reply error;
    if (!checkFields(fields, kLoginFields, &error)) return error;
    // "idfa" alone is enough; without it both "gaid" and "androidId" must be present.
    if (!findField(fields, "idfa")) {
        for (const char* name : {"gaid", "androidId"}) {
            if (!findField(fields, name)) {
                return errorReply(400, fmt::format("missing field \"{}\" (or \"idfa\")", name));
            }
        }
    }
    const std::string& randomKey = *findField(fields, "randomKey");
    // checkFields() asks only that the field exists; an empty key would make unrelated players
    // share one identity.
    if (randomKey.empty()) return errorReply(400, "field \"randomKey\" is empty");

    std::string dbError;
    auto id = db_->recordLogin(randomKey, fields, clock(), &dbError);
    // An empty optional means failure, not an unknown player; the id itself is sent as "data".
    if (!id) return storeFailed("the login", dbError);
    nlohmann::ordered_json j;
    j["code"] = 0;
    j["msg"] = "ok";
    j["data"] = *id;
    return Reply{200, dumpJson(j), "application/json"};
}

// Asks the database on each call, so a server that runs but cannot reach its database reports 503.
Reply ServerCore::health() {
    std::string dbError;
    if (!db_->ping(&dbError)) {
        fmt::print(stderr, "cubeharbor-server: health check: the database does not answer: {}\n",
                   dbError);
        return errorReply(503, "the database does not answer");
    }
    return Reply{200, envelope(0, "ok"), "application/json"};
}

Reply ServerCore::config(std::string_view query) {
    FieldList fields = parseUrlEncoded(query);
    Reply error;
    if (!checkFields(fields, kConfigFields, &error)) return error;
    // The configured document is sent as it stands, without the code and msg envelope of the other
    // replies.
    return Reply{200, config_.configDocument, "application/json"};
}

Reply ServerCore::log(std::string_view body, std::string_view contentType, const Arrival& arrival) {
    Reply error;
    if (!checkForm(body, contentType, &error)) return error;
    FieldList fields = parseUrlEncoded(body);
    if (!checkFields(fields, kLogFields, &error)) return error;
    const std::string& operateId = *findField(fields, "operateId");
    if (!isEventCode(operateId)) {
        return errorReply(400, "field \"operateId\" is not a decimal event code");
    }
    std::string dbError;
    // The event code and user id are passed separately, along with the full field list, which
    // still holds them and any extra fields the client sent.
    if (!db_->recordEvent(std::stoll(operateId), *findField(fields, "userId"), fields, arrival,
                          &dbError)) {
        return storeFailed("the event", dbError);
    }
    return Reply{200, envelope(0, "ok"), "application/json"};
}

Reply ServerCore::progress(std::string_view body, std::string_view contentType,
                           const Arrival& arrival) {
    Reply error;
    if (!checkForm(body, contentType, &error)) return error;
    FieldList fields = parseUrlEncoded(body);
    if (!checkFields(fields, kProgressFields, &error)) return error;
    std::string dbError;
    if (!db_->recordProgress(*findField(fields, "userId"), fields, arrival, &dbError)) {
        return storeFailed("the progress report", dbError);
    }
    return Reply{200, envelope(0, "ok"), "application/json"};
}

// Checks run from form to fields to single values, and the first failure decides the reply. The
// record goes to the database only when all have passed.
Reply ServerCore::payout(std::string_view body, std::string_view contentType,
                         const Arrival& arrival) {
    Reply error;
    if (!checkForm(body, contentType, &error)) return error;
    FieldList fields = parseUrlEncoded(body);
    if (!checkFields(fields, kPayoutFields, &error)) return error;
    PayoutRecord record;
    record.requestId = *findField(fields, "requestId");
    record.userId = *findField(fields, "userId");
    record.account = *findField(fields, "account");
    if (!isRequestId(record.requestId))
        return errorReply(400, "field \"requestId\" is not 8 to 64 letters, digits or dashes");
    if (record.userId.empty()) return errorReply(400, "field \"userId\" is empty");
    // Both are parsed before either is tested, so when both are bad the reply names "tier".
    const auto tier = positiveCount(*findField(fields, "tier"));
    const auto amount = positiveCount(*findField(fields, "amount"));
    if (!tier) return errorReply(400, "field \"tier\" is not a whole number from 1");
    if (!amount) return errorReply(400, "field \"amount\" is not a whole number from 1");
    // A PayPal withdrawal unless it says otherwise; a shop reward's tier is the reward's ID
    // and its amount is in gems.
    const std::string* kind = findField(fields, "kind");
    // A missing kind leaves shop false and skips the next test; a kind that is present must match
    // one of the two words exactly, so "Shop" or an empty value is refused.
    const bool shop = kind && *kind == "shop";
    if (kind && !shop && *kind != "paypal")
        return errorReply(400, "field \"kind\" is neither \"paypal\" nor \"shop\"");
    // The address itself is never repeated in a reply or a message.
    if (shop && !isAccountId(record.account))
        return errorReply(400, "field \"account\" is not an account ID");
    // The kind decides the account's form: "player_01" passes for a shop reward but fails here for
    // want of an "@".
    if (!shop && !isAccount(record.account))
        return errorReply(400, "field \"account\" is not an address");
    record.tier = *tier;
    record.amount = *amount;
    std::string dbError;
    const auto id = db_->recordPayout(record, arrival, &dbError);
    if (!id) return storeFailed("the payout request", dbError);
    nlohmann::ordered_json j;
    j["code"] = 0;
    j["msg"] = "ok";
    // The id is nested, giving "data":{"id":7}, whereas login() puts the bare number in "data".
    j["data"]["id"] = *id;
    return Reply{200, dumpJson(j), "application/json"};
}

}  // namespace ch::server
