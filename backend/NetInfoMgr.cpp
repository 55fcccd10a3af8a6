/*
 * Drives the start of the game from device ids to an applied configuration. startUp picks a path
 * by platform; the online paths end in Login, which registers the installation, and GetServerData,
 * which fetches the document. The reply, a failure and the timeout all meet in apply or SetData,
 * and applied_ decides which of them wins. Login and the fetch run side by side, and neither waits
 * for the other's reply.
 */
#include "backend/NetInfoMgr.h"

#include <chrono>
#include <random>

#include <fmt/format.h>

#include "backend/AttributionManager.h"
#include "backend/BackendContext.h"
#include "backend/HttpClient.h"
#include "backend/NetWorkManager.h"
#include "backend/PackagedResources.h"
#include "backend/PostEventScript.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "storage/Config.h"
#include "storage/DateText.h"
#include "storage/SaveDataManger.h"

namespace {

const char* kTimeoutRoutine = "config_timeout";

// The context's clock, when set, replaces the system clock.
int64_t unixNow(const ch::Engine& engine) {
    const auto& clock = BackendContext::of(engine).unixTime;
    if (clock) return clock();
    return unixSecondsRounded(std::chrono::system_clock::now());
}

}  // namespace

// The static empty record outlives the call, so a reference can be returned even without a
// manager. With one, the reference is to its own InitData, which apply overwrites in place.
const Init& tuningOf(const ch::Engine& engine) {
    static const Init empty{};
    const NetInfoMgr* m = NetInfoMgr::instance(engine);
    return m ? m->InitData : empty;
}

const ServerData& switchesOf(const ch::Engine& engine) {
    static const ServerData empty{};
    const NetInfoMgr* m = NetInfoMgr::instance(engine);
    return m ? m->NetServerData : empty;
}

int64_t unixSecondsRounded(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    // Rounds rather than truncates: 10.6 s gives 11. An exact half goes to the even second, so
    // 10.5 s gives 10.
    return round<seconds>(when.time_since_epoch()).count();
}

// Both addresses are completed here, before start can send anything; Login later appends only the
// key, the ids, the package name and the country.
void NetInfoMgr::awake() {
    MonoSingleton::awake();
    const BackendContext& ctx = BackendContext::of(engine());
    GameCode = ctx.settings.gameCode;
    Channel = ctx.settings.channel;
    PackageName = ctx.settings.packageName;
    paypal_country = ctx.settings.paypalCountry;
    // Values are encoded so that a setting holding "&" or a space cannot change the query.
    const std::string query =
        "&channel=" + ch::urlEncode(Channel) + "&version=" + ch::urlEncode(ctx.device.appVersion);
    LoginUrl = ctx.settings.backendUrl + ConstConfig::LoginPath + ch::urlEncode(GameCode) + query;
    ConfigUrl = ctx.settings.backendUrl + ConstConfig::ConfigPath + ch::urlEncode(GameCode) + query;
    // On the desktop we are the host side that knows the country.
    if (SaveDataManger::of(engine()).GetString(Config::sg_country).empty()) {
        const std::string& country =
            ctx.settings.country.empty() ? ctx.device.country : ctx.settings.country;
        if (!country.empty()) SaveDataManger::of(engine()).SetString(Config::sg_country, country);
    }
}

void NetInfoMgr::start() {
    startUp();
}

void NetInfoMgr::startUp() {
    // A second call must not ask for the ids or send the requests again.
    if (started_) return;
    started_ = true;
    const BackendContext& ctx = BackendContext::of(engine());
    if (!ctx.online()) {
        // A document applied before the start, for example through applyDocumentText, is not
        // replaced by the packaged one.
        if (!applied_) applyPackagedDefault();
        return;
    }
    if (ctx.device.platform == "android") {
        if (ctx.host) {
            ctx.host->callActivity("getGaid");
            ctx.host->callActivity("getAid");
        }
        // Nothing is sent yet: gaidAction and aidAction go on once both answers are in.
        return;
    }
    // Here idfaSuccess or idfaFail continues the start.
    if (ctx.device.platform == "ios") return;
    // With an empty second value, Login sends the first one as idfa.
    Login("aaa", "");
    GetServerData();
}

bool NetInfoMgr::registered() const {
    return !SaveDataManger::of(engine()).GetString(ConstConfig::LocalServerId).empty();
}

void NetInfoMgr::gaidAction(const std::string& gaid_str) {
    gaid = gaid_str;
    // The two answers may come in either order; the one that brings the count to 2 starts the
    // requests, when both gaid and aid are filled in.
    if (++ready_count == 2) {
        ch::Log::write("Start Login");
        Login(gaid, aid);
        GetServerData();
    }
}

void NetInfoMgr::aidAction(const std::string& aid_str) {
    aid = aid_str;
    if (++ready_count == 2) {
        ch::Log::write("Start Login");
        Login(gaid, aid);
        GetServerData();
    }
}

void NetInfoMgr::idfaSuccess(const std::string& message) {
    Login(message, "");
    GetServerData();
}

// A refused id still has to lead to the login and the fetch, so the idfa is sent empty.
void NetInfoMgr::idfaFail(const std::string&) {
    Login("", "");
    GetServerData();
}

std::string NetInfoMgr::makeRandomKey() {
    if (!keyRandomSeeded_) {
        std::random_device device;
        // Two draws from the device fill the upper and lower halves of the 64-bit seed.
        keyRandom_.reseed((uint64_t{device()} << 32) ^ device());
        keyRandomSeeded_ = true;
    }
    ch::Random& random = keyRandom_;
    std::string key = std::to_string(unixNow(engine()));
    // The upper bound of range is exclusive. At second 1700000000, a first digit 4 and then 7, 1,
    // 9 give "17000000004719".
    key += std::to_string(random.range(0, 10));
    for (int i = 0; i < 3; ++i) key += std::to_string(random.range(1, 10));
    return key;
}

void NetInfoMgr::Login(const std::string& value1, const std::string& value2) {
    // An installation that already has a server id sends no login request; only its stored
    // progress goes out.
    if (registered()) {
        if (auto* report = PostEventScript::GetInstance(engine())) report->sendStoredProgress();
        return;
    }
    std::string key = SaveDataManger::of(engine()).GetString(ConstConfig::LocalUserId);
    if (key.empty()) {
        key = makeRandomKey();
        // Saved before the request goes out, so that a login repeated after a failure sends the
        // same key.
        SaveDataManger::of(engine()).SetString(ConstConfig::LocalUserId, key);
    }
    const std::string country = SaveDataManger::of(engine()).GetString(Config::sg_country);
    std::string url = LoginUrl + "&randomKey=" + ch::urlEncode(key);
    // The second value selects the form: with it the pair goes as gaid and androidId, without it
    // the first value goes as idfa.
    if (!value2.empty())
        url += "&gaid=" + ch::urlEncode(value1) + "&androidId=" + ch::urlEncode(value2);
    else
        url += "&idfa=" + ch::urlEncode(value1);
    url += "&packageName=" + ch::urlEncode(PackageName) + "&country=" + ch::urlEncode(country);
    ch::Log::write("url:" + ch::urlForLog(url));
    NetWorkManager* net = NetWorkManager::GetInstance(engine());
    if (!net) return;
    net->HttpGet(
        url,
        [this](const ch::HttpResponse& r) {
            // The time is saved for each successful reply, even one whose body is then refused.
            SaveDataManger::of(engine()).SetString(LiteralKeys::init_time,
                                                   DateText::general(engine().calendar().now()));
            auto reply = readServerUserData(r.body);
            if (!reply) {
                // A reply we cannot read must not register the installation under a made-up id.
                ch::Log::write("失败");
                ch::Log::write("login reply refused: " + reply.error);
                return;
            }
            const std::string id = std::to_string(reply->data);
            // From here registered() is true, and later calls of Login skip the request.
            SaveDataManger::of(engine()).SetString(ConstConfig::LocalServerId, id);
            if (auto* a = AttributionManager::GetInstance(engine()))
                a->PostEvent(EVENT_ID::set_player_id, {id});
            if (auto* report = PostEventScript::GetInstance(engine())) report->sendStoredProgress();
        },
        [] { ch::Log::write("失败"); });
}

void NetInfoMgr::GetServerData() {
    ch::Log::write(ConfigUrl);
    // The timer is set before the request, so a configuration is chosen after 3 seconds even when
    // no answer comes.
    after(
        kConfigTimeout, [this] { SetData(); }, kTimeoutRoutine);
    NetWorkManager* net = NetWorkManager::GetInstance(engine());
    if (!net) return;
    net->HttpGet(
        ConfigUrl,
        [this](const ch::HttpResponse& r) {
            stopTimer(kTimeoutRoutine);
            auto doc = readConfigDocument(r.body);
            if (doc) {
                // Saved even when the timeout has already applied another document; this run keeps
                // that one, and the new copy serves a later start as "stored".
                SaveDataManger::of(engine()).SetString(LiteralKeys::online_data, r.body);
                if (!applied_) {
                    apply(*doc, "reply");
                    return;
                }
            } else {
                // Keep the last good copy: a broken reply never replaces it.
                lastConfigError = doc.error;
                ch::Log::warn("configuration reply refused: " + doc.error);
            }
            // Reached after a refused reply, or after a good one that came too late; in the second
            // case SetData returns at once.
            SetData();
        },
        [this] {
            stopTimer(kTimeoutRoutine);
            SetData();
        });
}

// The lists are cleared first, so a missing or refused document leaves its list empty and does not
// stop the start.
void NetInfoMgr::readPackagedLists() {
    packageList.clear();
    dailyBounsList.clear();
    if (auto text = ch::readPackagedText("ShopData")) {
        if (auto list = readPackageList(*text))
            packageList = *list;
        else
            ch::Log::warn("ShopData: " + list.error);
    } else {
        ch::Log::warn("ShopData: missing");
    }
    const std::string& language = BackendContext::of(engine()).device.systemLanguage;
    // For "Chinese" this looks for DailyRewardData_Chinese; the plain document serves when the
    // language is empty or has none of its own.
    auto tasks =
        language.empty() ? std::nullopt : ch::readPackagedText("DailyRewardData_" + language);
    if (!tasks) tasks = ch::readPackagedText("DailyRewardData");
    if (!tasks) {
        ch::Log::warn("DailyRewardData: missing");
        return;
    }
    if (auto list = readDailyBonusList(*tasks))
        dailyBounsList = *list;
    else
        ch::Log::warn("DailyRewardData: " + list.error);
}

// The fallback shared by the timeout, a failed request and a refused reply: the stored copy first,
// then the packaged default.
void NetInfoMgr::SetData() {
    if (applied_) return;
    const std::string stored = SaveDataManger::of(engine()).GetString(LiteralKeys::online_data);
    if (!stored.empty()) {
        if (auto doc = readConfigDocument(stored)) {
            apply(*doc, "stored");
            return;
        } else {
            lastConfigError = doc.error;
            ch::Log::warn("stored configuration refused: " + doc.error);
        }
    }
    applyPackagedDefault();
}

// Answers "" on success, otherwise the reason, which is also kept in lastConfigError; on failure
// nothing is applied and a running timer goes on.
std::string NetInfoMgr::applyPackagedDefault() {
    auto text = ch::readPackagedText("LocationData");
    if (!text) {
        lastConfigError = "LocationData: missing";
        ch::Log::warn(lastConfigError);
        return lastConfigError;
    }
    auto doc = readConfigDocument(*text);
    if (!doc) {
        lastConfigError = "LocationData: " + doc.error;
        ch::Log::warn(lastConfigError);
        return lastConfigError;
    }
    stopTimer(kTimeoutRoutine);
    apply(*doc, "packaged");
    return {};
}

std::string NetInfoMgr::applyDocumentText(const std::string& text) {
    auto doc = readConfigDocument(text);
    if (!doc) return doc.error;
    // The text has been read by now, so the pending timeout is no longer needed.
    stopTimer(kTimeoutRoutine);
    apply(*doc, "given");
    return {};
}

// The first document also reads the packaged lists and opens the game; a later one only replaces
// the records and the source.
void NetInfoMgr::apply(const ConfigDocument& doc, const char* source) {
    const bool first = !applied_;
    if (first) readPackagedLists();
    NetServerData = doc.root.data;
    InitData = doc.init;
    InitData_us = doc.init_us;
    configSource = source;
    applied_ = true;
    if (!first) return;
    if (game) game->setActive(true);
    // A copy, so that a hook may add to onReady without disturbing this loop.
    const auto hooks = onReady;
    for (const auto& hook : hooks)
        if (hook) hook();
    // Set last: while the hooks run, ready is still false although the records are already filled
    // in.
    ready = true;
}
