/*
 * Keeps payout requests in a stored JSON list and posts each one until the back end answers with
 * an id. add() stores a request before sending it; start(), a repeating timer and the first frame
 * after login send what is still unreceived. A good reply goes to received(), which records the id
 * and drops the account. Changes read the list with all(), edit the copy and write it back with
 * save(), which also updates pending_.
 */
#include "rewards/PayoutRequests.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>

#include "backend/BackendContext.h"
#include "backend/HttpClient.h"
#include "backend/NetWorkManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {

// Unguessable and unique across players: 128 bits from the system's random source (not the
// game's, whose draws replay a seed).
std::string newRequestId() {
    std::random_device device;
    std::string id;
    // Each draw is padded to 8 hex digits, so the id is 32 characters long whatever the values: a
    // draw of 42 gives 0000002a.
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", device());
    return id;
}

// The back end's id from its reply: {"code":0,"data":{"id":N}}; 0 when it is not one.
int64_t idOfReply(const std::string& body) {
    // Parsing with exceptions off turns a broken body into a discarded value, which is tested
    // next. A missing code counts as -1 and so as a refusal.
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object() || j.value("code", -1) != 0) return 0;
    const auto data = j.find("data");
    if (data == j.end() || !data->is_object()) return 0;
    const auto id = data->find("id");
    if (id == data->end() || !id->is_number_integer()) return 0;
    // A negative id becomes 0, which the caller treats as no id: 42 stays 42 and -5 gives 0.
    return std::max<int64_t>(0, id->get<int64_t>());
}

}  // namespace

std::vector<PayoutRequest> PayoutRequests::all() const {
    std::vector<PayoutRequest> out;
    const std::string text = SaveDataManger::of(engine()).GetString(kStoreKey);
    if (text.empty()) return out;
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_array()) {
        ch::Log::write("the stored payout requests cannot be read; they are kept as they are");
        return out;
    }
    for (const nlohmann::json& e : j) {
        if (!e.is_object()) continue;
        PayoutRequest r;
        // A missing field takes its default, and these match what save() leaves out: no "kind"
        // means PayPal, no "seen" means false. An entry without an id is dropped, since replies
        // are matched by it.
        r.requestId = e.value("id", "");
        r.tier = e.value("tier", 0);
        r.amount = e.value("amount", 0);
        r.account = e.value("account", "");
        r.serverId = e.value("serverId", int64_t{0});
        r.seen = e.value("seen", false);
        r.kind = e.value("kind", PayoutRequest::kPayPal);
        if (!r.requestId.empty()) out.push_back(std::move(r));
    }
    return out;
}

// Rebuilds the whole stored list. The account is written only while a request is unreceived, as no
// later send needs it.
void PayoutRequests::save(const std::vector<PayoutRequest>& list) {
    nlohmann::json j = nlohmann::json::array();
    pending_ = false;
    for (const PayoutRequest& r : list) {
        pending_ = pending_ || !r.received();
        nlohmann::json e{{"id", r.requestId}, {"tier", r.tier}, {"amount", r.amount}};
        if (!r.received()) e["account"] = r.account;
        if (r.received()) e["serverId"] = r.serverId;
        if (r.seen) e["seen"] = true;
        if (r.kind != PayoutRequest::kPayPal) e["kind"] = r.kind;
        j.push_back(std::move(e));
    }
    SaveDataManger::of(engine()).SetString(kStoreKey, j.dump());
    ++version_;
}

// Returns a copy of the first stored PayPal request for the tier; requests of other kinds do not
// count.
std::optional<PayoutRequest> PayoutRequests::forTier(int tier) const {
    for (PayoutRequest& r : all())
        if (r.tier == tier && r.kind == PayoutRequest::kPayPal) return r;
    return std::nullopt;
}

std::string PayoutRequests::add(int tier, int amount, const std::string& account,
                                const std::string& kind) {
    std::vector<PayoutRequest> list = all();
    PayoutRequest r;
    r.requestId = newRequestId();
    r.tier = tier;
    r.amount = amount;
    r.account = account;
    r.kind = kind;
    list.push_back(r);
    // Stored before anything is sent, in the frame's one commit with the balance taken for
    // it: a restart from here still sends it, and never finds one without the other.
    save(list);
    ch::Log::write(
        fmt::format("payout request {} queued ({} tier {}, {})", r.requestId, kind, tier, amount));
    // This may send nothing, for instance offline or before login. The request then stays pending,
    // and its id is returned all the same.
    send(r);
    return r.requestId;
}

// Watches for the login only while something is pending, and stops once it has seen one. A request
// queued before login thus goes out as soon as the user id is stored, without waiting for the
// timer.
void PayoutRequests::update(float) {
    if (!pending_ || loggedIn_) return;
    loggedIn_ = !SaveDataManger::of(engine()).GetString(ConstConfig::LocalServerId).empty();
    if (loggedIn_) sendPending();
}

void PayoutRequests::start() {
    // Picks up requests left from an earlier run at once and sets pending_ from the store; the
    // timer then repeats this.
    sendPending();
    every(
        kRetrySeconds, [this] { sendPending(); }, "payoutRetry");
}

// Replies can arrive after this object is gone. They share this flag and return when it is false,
// before touching a member.
void PayoutRequests::onDestroy() {
    *alive_ = false;
    OneInstance::onDestroy();
}

void PayoutRequests::sendPending() {
    pending_ = false;
    for (const PayoutRequest& r : all()) {
        pending_ = pending_ || !r.received();
        if (!r.received()) send(r);
    }
}

void PayoutRequests::send(const PayoutRequest& r) {
    const BackendContext& ctx = BackendContext::of(engine());
    if (!ctx.online()) return;
    // A retry can come round while the first post still waits for its answer; the same request is
    // not posted twice at a time.
    if (std::find(inFlight_.begin(), inFlight_.end(), r.requestId) != inFlight_.end()) return;
    const std::string userId = SaveDataManger::of(engine()).GetString(ConstConfig::LocalServerId);
    if (userId.empty()) return;             // not logged in yet: the next try sends it
    NetWorkManager::GetInstance(engine());  // polls the client every frame
    // The request id is the same on every try, so a repeat can be recognised as the same request.
    const ch::FormFields form = {
        {"gameCode", ctx.settings.gameCode},
        {"userId", userId},
        {"version", ctx.device.appVersion},
        {"channel", ctx.settings.channel},
        {"requestId", r.requestId},
        {"tier", std::to_string(r.tier)},
        {"amount", std::to_string(r.amount)},
        {"account", r.account},
        {"kind", r.kind},
    };
    inFlight_.push_back(r.requestId);
    const std::string url = ctx.settings.backendUrl + kPath;
    ctx.http->postForm(
        url, form, [this, alive = alive_, id = r.requestId, url](const ch::HttpResponse& reply) {
            if (!*alive) return;
            // Removed whether the post worked or failed; a failed one left here would never be
            // sent again in this run.
            inFlight_.erase(std::remove(inFlight_.begin(), inFlight_.end(), id), inFlight_.end());
            const int64_t serverId = reply.failed() ? 0 : idOfReply(reply.body);
            // The stored request is left untouched, so a later round of sendPending tries it
            // again.
            if (serverId <= 0) {
                ch::Log::write(fmt::format("payout request {} not received by {}: {}", id,
                                           ch::urlForLog(url),
                                           reply.failed() ? reply.error : "a reply without an id"));
                return;
            }
            received(id, serverId);
        });
}

// Marks only PayPal requests that the back end has received, and writes the store only when a mark
// was added.
void PayoutRequests::markSeen(int tier) {
    std::vector<PayoutRequest> list = all();
    bool changed = false;
    for (PayoutRequest& r : list)
        if (r.tier == tier && r.kind == PayoutRequest::kPayPal && r.received() && !r.seen)
            r.seen = changed = true;
    if (changed) save(list);
}

void PayoutRequests::received(const std::string& requestId, int64_t serverId) {
    // Read afresh, since the list may have changed while the post was under way. A request that
    // already has its server id keeps it.
    std::vector<PayoutRequest> list = all();
    for (PayoutRequest& r : list)
        if (r.requestId == requestId && !r.received()) {
            r.serverId = serverId;
            r.account.clear();
            ch::Log::write(fmt::format("payout request {} received, id {}", requestId, serverId));
        }
    save(list);
}

std::string redactedAccount(const std::string& account) {
    const size_t at = account.find('@');
    // Text that does not look like an email has no part known to be fit to show, so it is masked
    // whole. Otherwise the first character and everything from the @ on remain.
    if (!emailLike(account) || at == std::string::npos) return "***";
    return account.substr(0, 1) + "***" + account.substr(at);
}

// Checks the shape only, not that the mailbox exists: at most 254 characters and exactly one @,
// which may not come first.
bool emailLike(const std::string& text) {
    if (text.empty() || text.size() > 254) return false;
    const size_t at = text.find('@');
    if (at == 0 || at == std::string::npos || text.find('@', at + 1) != std::string::npos)
        return false;
    const std::string domain = text.substr(at + 1);
    const size_t dot = domain.rfind('.');
    // The last dot needs text on both sides: a domain of "b.c" passes, while "b", ".c" and "b."
    // fail.
    if (dot == std::string::npos || dot == 0 || dot + 1 >= domain.size()) return false;
    // Rejects spaces and control characters. The cast matters where char is signed: bytes of
    // non-ASCII letters would be negative and fail too.
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ') return false;
    // Catches a leading dot that the test on the last dot lets by, as in ".b.c".
    return domain.find("..") == std::string::npos && domain.front() != '.';
}
