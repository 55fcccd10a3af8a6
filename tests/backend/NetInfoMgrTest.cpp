// Start-up: device ids, the one-time registration, the configuration fetch and its fallbacks.
#include <regex>

#include "BackendFixture.h"
#include "backend/BackendStatus.h"
#include "storage/Config.h"

namespace {

// Takes NetInfoMgr through its start and checks which requests go out, what is stored and which
// configuration document is used. The store, the context and the reply rules are set first; boot()
// then creates the manager and runs one frame, and run() lets the replies arrive. The document can
// come from the reply, from the copy stored under online_data or from the packaged file, and
// configSource tells which. Tests that go through several cases build a new engine for each, since
// the manager belongs to its engine, and attach the context and the store to it again.
const char* kLogin = "/api/client/user/getId";
const char* kConfig = "/api/client/config";
const char* kProgress = "/api/client/game_progress";

// Notes which host methods are called and answers none of them; the test plays the answers itself
// through gaidAction() and aidAction().
class HostRecorder : public ch::HostBridge {
  public:
    void callActivity(const std::string& method) override { calls.push_back(method); }
    std::vector<std::string> calls;
};

using NetInfoMgrTest = BackendFixture;

TEST_F(NetInfoMgrTest, FirstDesktopStartRegistersAndAppliesTheReply) {
    // The stored country ends up at the end of the login address.
    store.setString("sg_country", "US");
    http.on(kLogin, {200, R"({"code":0,"msg":"ok","data":77})"});
    http.on(kConfig, {200, documentWithInterval("12")});
    NetInfoMgr* mgr = boot();
    run(0.1);

    auto logins = http.requestsTo(kLogin);
    ASSERT_EQ(logins.size(), 1u);
    // The stored key is the ten digits of the fixture's fixed clock followed by four random ones.
    // The time is spelled out here and only the part from position 10 is taken from the store, so
    // the time in the key is checked as well.
    EXPECT_EQ(logins[0].url,
              "http://backend.test/api/client/user/getId?gameCode=21007&channel=GooglePlay"
              "&version=1.2.3&randomKey=1700000000" +
                  store.getString("LocalUserId").substr(10) +
                  "&idfa=aaa&packageName=com.plumtile.cubeharbor&country=US");
    ASSERT_EQ(http.requestsTo(kConfig).size(), 1u);
    EXPECT_EQ(http.requestsTo(kConfig)[0].url,
              "http://backend.test/api/client/config?gameCode=21007&channel=GooglePlay"
              "&version=1.2.3");
    EXPECT_EQ(store.getString("LocalServerId"), "77");
    EXPECT_FALSE(store.getString("init_time").empty());
    // The id from the login reply goes on to attribution once, as text.
    ASSERT_EQ(attribution.events.size(), 1u);
    EXPECT_EQ(attribution.events[0].kind, "set_player_id");
    EXPECT_EQ(attribution.events[0].params,
              (std::vector<std::pair<std::string, std::string>>{{"player_id", "77"}}));
    // The progress report needs the player id, so on a first start it follows the login and
    // already carries the new 77.
    auto reports = http.requestsTo(kProgress);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].form[1], (std::pair<std::string, std::string>{"userId", "77"}));

    EXPECT_TRUE(mgr->ready);
    EXPECT_EQ(mgr->configSource, "reply");
    EXPECT_EQ(mgr->InitData.interval, "12");
    // The reply is stored as the text that came in, not as a rewritten record, so it can be
    // compared directly.
    EXPECT_EQ(store.getString("online_data"), documentWithInterval("12"));
    EXPECT_FALSE(mgr->packageList.empty());
    EXPECT_FALSE(mgr->dailyBounsList.empty());
}

TEST_F(NetInfoMgrTest, RegisteredStartSendsOneProgressReportAndNoLogin) {
    // A stored server id is what makes this a registered start.
    store.setString("LocalServerId", "5");
    store.setInt("gold", 150);
    store.setInt("frag", 3);
    http.on(kConfig, {200, packagedDocument()});
    boot();
    run(0.1);
    EXPECT_TRUE(http.requestsTo(kLogin).empty());
    EXPECT_EQ(http.requestsTo(kConfig).size(), 1u);
    auto reports = http.requestsTo(kProgress);
    ASSERT_EQ(reports.size(), 1u);
    // The form is an ordered list, so the comparison covers the order of the fields too. gold goes
    // out as resource1 and frag as resource7; the five between them are 0 in this store.
    const ch::FormFields expected = {
        {"gameCode", "21007"},     {"userId", "5"},      {"gameVersion", "1.2.3"},
        {"channel", "GooglePlay"}, {"resource1", "150"}, {"resource2", "0"},
        {"resource3", "0"},        {"resource4", "0"},   {"resource5", "0"},
        {"resource6", "0"},        {"resource7", "3"},
    };
    EXPECT_EQ(reports[0].form, expected);
}

TEST_F(NetInfoMgrTest, LateReplyIsStoredForTheNextStart) {
    store.setString("online_data", documentWithInterval("11"));
    http.on(kLogin, {200, R"({"data":1})"});
    // The reply takes 5 seconds but the start waits only about 3. At 2.9 seconds nothing is ready;
    // at 3.1 the stored document with 11 is in use; at 5.2 the reply with 13 has come and goes to
    // the store only.
    http.on(kConfig, {200, documentWithInterval("13"), "", 5.0});
    NetInfoMgr* mgr = boot();
    // The request is sent during boot(), and its recorded time is the start of the wait measured
    // below.
    const double asked = http.requestsTo(kConfig).at(0).at;
    run(2.9);
    EXPECT_FALSE(mgr->ready);
    run(0.2);
    EXPECT_TRUE(mgr->ready);
    EXPECT_NEAR(now() - asked, 3.1, 0.05);
    EXPECT_EQ(mgr->configSource, "stored");
    EXPECT_EQ(mgr->InitData.interval, "11");
    run(2.1);
    EXPECT_EQ(store.getString("online_data"), documentWithInterval("13"));
    EXPECT_EQ(mgr->InitData.interval, "11");  // one document per run
}

// What the server answers and what the store held before, with the source that must be used and
// the time by which the start must be over.
struct FallbackCase {
    const char* name;
    FakeHttpClient::Reply reply;
    std::string storedBefore;
    const char* source;
    double readyBy;  // seconds after start
};

// A reply that fails in any way ends the wait at once, hence 0.1 seconds; only a server that stays
// silent uses up the full wait. The stored copy comes next and the packaged document last, which
// also serves when the stored copy is unreadable.
TEST_F(NetInfoMgrTest, BrokenOrMissingRepliesFallBack) {
    const std::string good = documentWithInterval("11");
    auto initObject = nlohmann::json::parse(packagedDocument());
    // Turns the record from a text into an object: still valid JSON, but of the wrong type for the
    // reader.
    initObject["data"]["init"] =
        nlohmann::json::parse(initObject["data"]["init"].get<std::string>());
    const std::vector<FallbackCase> cases = {
        {"network error", FakeHttpClient::networkError(), "", "packaged", 0.1},
        {"status 500", {500, good}, "", "packaged", 0.1},
        {"status 404 keeps the copy", {404, ""}, good, "stored", 0.1},
        {"garbage", {200, "<html>oops</html>"}, "", "packaged", 0.1},
        {"garbage keeps the copy", {200, "{\"code\":0}"}, good, "stored", 0.1},
        {"wrong types", {200, initObject.dump()}, good, "stored", 0.1},
        {"no answer", {200, good, "", 100}, "", "packaged", 3.1},
        {"broken stored copy", FakeHttpClient::networkError(), "{broken", "packaged", 0.1},
        // Too large or too deep fails as a broken reply does, and is never stored.
        {"reply past the size limit",
         {200, good + std::string(ch::kMaxReplyBytes, ' ')},
         good,
         "stored",
         0.1},
        {"reply nested too deep",
         {200, std::string(5'000'000, '[') + std::string(5'000'000, ']')},
         good,
         "stored",
         0.1},
        {"stored copy past the size limit", FakeHttpClient::networkError(),
         good + std::string(ch::kMaxReplyBytes, ' '), "packaged", 0.1},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine = std::make_unique<ch::Engine>();
        BackendContext::give(*engine, &ctx);
        SaveDataManger::give(*engine, &store);
        store.deleteAll();
        if (!c.storedBefore.empty()) store.setString("online_data", c.storedBefore);
        // The new client is assigned into the same object, so the pointer in the context stays
        // right, while the rules, recorded requests and waiting replies of the previous case are
        // gone.
        http = FakeHttpClient([this] { return engine ? engine->time() : 0.0; });
        http.on(kLogin, FakeHttpClient::networkError());
        http.on(kConfig, c.reply);
        NetInfoMgr* mgr = boot();
        run(c.readyBy);
        EXPECT_TRUE(mgr->ready);
        EXPECT_EQ(mgr->configSource, c.source);
        // Neither a failed reply nor a broken stored copy changes what is stored. The reply in the
        // case without an answer is 100 seconds away and has not come yet.
        EXPECT_EQ(store.getString("online_data"), c.storedBefore);
        // The login fails in every case, and the start gets ready all the same without a player
        // id.
        EXPECT_EQ(store.getString("LocalServerId"), "");
    }
}

TEST_F(NetInfoMgrTest, AndroidWaitsForBothIdsInEitherOrder) {
    HostRecorder host;
    ctx.host = &host;
    // On this platform the ids come from the host, so the login cannot go out during boot().
    ctx.device.platform = "android";
    http.on(kLogin, {200, R"({"data":9})"});
    http.on(kConfig, {200, packagedDocument()});
    for (bool gaidFirst : {true, false}) {
        SCOPED_TRACE(gaidFirst ? "gaid first" : "aid first");
        engine = std::make_unique<ch::Engine>();
        BackendContext::give(*engine, &ctx);
        SaveDataManger::give(*engine, &store);
        store.deleteAll();
        host.calls.clear();
        // The client itself is kept, because both orders use the same rules; only its record is
        // emptied.
        http.requests.clear();
        NetInfoMgr* mgr = boot();
        EXPECT_EQ(host.calls, (std::vector<std::string>{"getGaid", "getAid"}));
        if (gaidFirst)
            mgr->gaidAction("G 1");
        else
            mgr->aidAction("A&1");
        // Half a second with one id is not enough: neither the login nor the configuration request
        // has gone out.
        run(0.5);
        EXPECT_TRUE(http.requests.empty());
        EXPECT_FALSE(mgr->ready);
        if (gaidFirst)
            mgr->aidAction("A&1");
        else
            mgr->gaidAction("G 1");
        EXPECT_TRUE(log.contains("Start Login"));
        run(0.1);
        auto logins = http.requestsTo(kLogin);
        ASSERT_EQ(logins.size(), 1u);
        // The order in the address is fixed, whichever id came first, and both values are encoded:
        // the blank becomes %20 and the & becomes %26.
        EXPECT_NE(logins[0].url.find("&gaid=G%201&androidId=A%261&packageName="), std::string::npos)
            << logins[0].url;
        mgr->gaidAction("late");  // a third answer starts nothing
        run(0.1);
        EXPECT_EQ(http.requestsTo(kLogin).size(), 1u);
        EXPECT_EQ(http.requestsTo(kConfig).size(), 1u);
        EXPECT_TRUE(mgr->ready);
    }
}

TEST_F(NetInfoMgrTest, AndroidWithoutADeviceIdLogsInWithTheAdvertisingIdOnly) {
    HostRecorder host;
    ctx.host = &host;
    ctx.device.platform = "android";
    NetInfoMgr* mgr = boot();
    // An empty answer still counts as an answer, so the login need not wait any longer for this
    // id.
    mgr->aidAction("");
    mgr->gaidAction("G");
    // No frame has run since the second answer: the login is sent from within gaidAction() itself.
    // With only one id to send, it goes out as idfa and the androidId field is left out.
    auto logins = http.requestsTo(kLogin);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_NE(logins[0].url.find("&idfa=G&packageName="), std::string::npos);
    EXPECT_EQ(logins[0].url.find("androidId"), std::string::npos);
}

TEST_F(NetInfoMgrTest, LoginReplies) {
    struct C {
        const char* body;
        long status;
        const char* id;  // stored "LocalServerId" afterwards
    };
    // A reply without data is a success with the id 0, and 0 is stored. A quoted id, a text that
    // is no JSON or a status of 500 stores nothing, even when the body with that status is good.
    for (const C& c :
         {C{R"({"code":0,"msg":"ok"})", 200, "0"}, C{R"({"data":31})", 200, "31"},
          C{"not json", 200, ""}, C{R"({"data":"31"})", 200, ""}, C{R"({"data":31})", 500, ""}}) {
        SCOPED_TRACE(c.body);
        engine = std::make_unique<ch::Engine>();
        BackendContext::give(*engine, &ctx);
        SaveDataManger::give(*engine, &store);
        store.deleteAll();
        http = FakeHttpClient([this] { return engine ? engine->time() : 0.0; });
        // The configuration request has no rule here and fails, which does not touch the login.
        http.on(kLogin, {c.status, c.body});
        boot();
        run(0.1);
        EXPECT_EQ(store.getString("LocalServerId"), c.id);
        if (std::string(c.id).empty()) {
            EXPECT_TRUE(log.contains("失败"));
        }
        // The key stays for the next attempt.
        EXPECT_FALSE(store.getString("LocalUserId").empty());
    }
}

TEST_F(NetInfoMgrTest, RandomKeyIsUnixTimeAndFourDigits) {
    NetInfoMgr* mgr = boot();
    // After the ten digits of the clock comes one digit from 0 to 9 and then three from 1 to 9, so
    // a zero can stand only in the first of the four.
    const std::regex form("1700000000[0-9][1-9]{3}");
    bool firstDigitVaries = false;
    std::string first;
    for (int i = 0; i < 200; ++i) {
        std::string key = mgr->makeRandomKey();
        ASSERT_TRUE(std::regex_match(key, form)) << key;
        if (i == 0) first = key;
        // The clock stands still in this fixture, so position 10 is the first digit that can
        // differ between keys.
        firstDigitVaries |= key[10] != first[10];
    }
    EXPECT_TRUE(firstDigitVaries);
    // The key leaves the game's seeded draws alone.
    const auto before = engine->random().state();
    mgr->makeRandomKey();
    EXPECT_EQ(engine->random().state(), before);
    // Made once per installation and reused until a login succeeds.
    const std::string stored = store.getString("LocalUserId");
    EXPECT_TRUE(std::regex_match(stored, form));
    mgr->Login("aaa", "");
    EXPECT_EQ(store.getString("LocalUserId"), stored);
}

TEST(RandomKeyClock, UnixSecondsAreRoundedNotCut) {
    using namespace std::chrono;
    // A whole second as the base makes the added milliseconds the entire fraction: 400 rounds
    // down, 600 and 999 round up.
    const system_clock::time_point base{seconds(1700000000)};
    EXPECT_EQ(unixSecondsRounded(base + milliseconds(400)), 1700000000);
    EXPECT_EQ(unixSecondsRounded(base + milliseconds(600)), 1700000001);
    EXPECT_EQ(unixSecondsRounded(base + milliseconds(999)), 1700000001);
}

TEST_F(NetInfoMgrTest, QueryValuesAreEncoded) {
    // Sent as it is, the & would end the country value and begin another parameter.
    store.setString("sg_country", "C&D x");
    ctx.settings.channel = "Google Play";
    boot();
    auto logins = http.requestsTo(kLogin);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_NE(logins[0].url.find("&channel=Google%20Play&"), std::string::npos);
    EXPECT_NE(logins[0].url.find("&country=C%26D%20x"), std::string::npos);
}

TEST_F(NetInfoMgrTest, OfflineAppliesThePackagedDefaultAtOnce) {
    // Without a server address there is nothing to wait for: one frame is enough, no request goes
    // out, and the packaged document is used even though a stored copy exists.
    ctx.settings.backendUrl.clear();
    store.setString("online_data", documentWithInterval("11"));
    NetInfoMgr* mgr = boot();
    EXPECT_TRUE(mgr->ready);
    EXPECT_EQ(mgr->configSource, "packaged");
    EXPECT_TRUE(http.requests.empty());
}

TEST_F(NetInfoMgrTest, ReadyHooksRunOnceAndTheGameIsActivated) {
    ctx.settings.backendUrl.clear();
    // boot() is not used here because it runs the first frame, and that frame already makes the
    // manager ready. The game node and the hook have to be in place before it.
    NetInfoMgr* mgr = NetInfoMgr::GetInstance(*engine);
    ch::Node* game = engine->root().addChild("game");
    game->setActive(false);
    mgr->game = game;
    int calls = 0;
    mgr->onReady.push_back([&] {
        ++calls;
        // The node is activated before the hooks run, so a hook can rely on an active game.
        EXPECT_TRUE(game->activeSelf());
    });
    engine->tick(kFrame);
    // A second call when everything is ready must not run the hooks again.
    mgr->SetData();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(mgr->ready);
}

TEST_F(NetInfoMgrTest, GivenDocumentsAreCheckedBeforeUse) {
    ctx.settings.backendUrl.clear();
    NetInfoMgr* mgr = boot();
    std::string broken = packagedDocument();
    // Takes the quotes off one number. The 18 characters must stand in the packaged text exactly
    // like this; if they do not, find() gives npos and replace() throws.
    broken.replace(broken.find("\"inter_freq\": \"60\""), 18, "\"inter_freq\": 60");
    // applyDocumentText() returns the error, or an empty text when the document was taken. A
    // refused document leaves the current one in use.
    EXPECT_NE(mgr->applyDocumentText(broken), "");
    EXPECT_EQ(mgr->configSource, "packaged");
    // Unlike a late reply, a document given this way replaces the one in use after the start.
    EXPECT_EQ(mgr->applyDocumentText(documentWithInterval("14")), "");
    EXPECT_EQ(mgr->configSource, "given");
    EXPECT_EQ(mgr->InitData.interval, "14");
}

TEST_F(NetInfoMgrTest, TasksInTheSystemLanguage) {
    ctx.settings.backendUrl.clear();
    for (const char* language : {"Chinese", "Klingon", ""}) {
        engine = std::make_unique<ch::Engine>();
        BackendContext::give(*engine, &ctx);
        SaveDataManger::give(*engine, &store);
        // The language has to be set before boot(), which loads the task list.
        ctx.device.systemLanguage = language;
        NetInfoMgr* mgr = boot();
        ASSERT_FALSE(mgr->dailyBounsList.empty());
        // The first task tells the lists apart: only the Chinese one begins with this word. An
        // unknown language and an empty one both get the other list.
        const bool chinese = mgr->dailyBounsList[0].taskContent.find("合成") == 0;
        EXPECT_EQ(chinese, std::string(language) == "Chinese") << language;
    }
}

TEST_F(NetInfoMgrTest, StatusLine) {
    http.on(kLogin, {200, R"({"data":8})", "", 1.0});
    http.on(kConfig, {200, packagedDocument(), "", 1.0});
    boot();
    EXPECT_FALSE(backendReady(*engine));
    // The two requests in flight are the login and the configuration, both due after one second.
    EXPECT_EQ(
        backendStatusLine(*engine),
        R"({"ready":false,"configSource":"none","registered":false,"serverId":"","requests":2})");
    // The tenth of a second beyond the replies leaves frames for the progress report that follows
    // the login, so the count is back to 0.
    run(1.1);
    EXPECT_TRUE(backendReady(*engine));
    EXPECT_EQ(
        backendStatusLine(*engine),
        R"({"ready":true,"configSource":"reply","registered":true,"serverId":"8","requests":0})");
}

}  // namespace

// The random key identifies the player to the back end: it goes in the login request and
// never in the log, whether the login succeeds, fails on the network or is refused.
TEST_F(NetInfoMgrTest, TheLogNeverHoldsThePlayersKey) {
    const FakeHttpClient::Reply replies[] = {
        {200, R"({"code":0,"msg":"ok","data":77})"},
        FakeHttpClient::networkError(),
        {500, "oops"},
        {200, "not a reply"},
    };
    for (const auto& reply : replies) {
        store.deleteAll();
        // A key set beforehand is kept by the start, which gives the test a known text to look
        // for.
        store.setString("LocalUserId", "1700000000123987");
        http.on(kLogin, reply);
        http.on(kConfig, {200, packagedDocument()});
        // Opened before the new engine exists, so that the lines of the start are caught from the
        // first one.
        ch::LogCapture lines;
        engine = std::make_unique<ch::Engine>();
        BackendContext::give(*engine, &ctx);
        SaveDataManger::give(*engine, &store);
        boot();
        run(0.2);
        auto logins = http.requestsTo(kLogin);
        ASSERT_FALSE(logins.empty());
        // The key must really have been sent; otherwise its absence from the log would prove
        // nothing. The last login is taken because requests add up over the passes.
        EXPECT_NE(logins.back().url.find("randomKey=1700000000123987"), std::string::npos);
        bool shown = false;
        for (const auto& line : lines.lines()) {
            EXPECT_EQ(line.find("1700000000123987"), std::string::npos) << line;
            // Counts only a line that begins with the address, so that the test cannot pass merely
            // because nothing was logged.
            shown = shown || line.find(
                                 "url:http://backend.test/api/client/user/getId?gameCode="
                                 "21007") == 0;
        }
        EXPECT_TRUE(shown) << "the login address is still logged, without its key";
        EXPECT_TRUE(lines.contains("randomKey=(hidden)&idfa=(hidden)&packageName="));
    }
}

// A value is hidden only when the whole parameter name matches, so myrandomKey and randomKeys stay
// as they are, and so does the same text in the path before the question mark. An empty value
// stays empty, and stray & signs are kept, so the rest of the address reads as it was sent.
TEST(UrlForLog, HidesThePlayersKeyAndDeviceIdsAndNothingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/a?gameCode=1&randomKey=123&gaid=g-1&androidId=a1&country=US",
         "http://h/a?gameCode=1&randomKey=(hidden)&gaid=(hidden)&androidId=(hidden)&country=US"},
        {"http://h/a?idfa=x", "http://h/a?idfa=(hidden)"},
        {"http://h/a?randomKey=&x=1", "http://h/a?randomKey=&x=1"},  // nothing to hide
        {"http://h/a?myrandomKey=5&randomKeys=6", "http://h/a?myrandomKey=5&randomKeys=6"},
        {"http://h/randomKey=5", "http://h/randomKey=5"},  // not in the query
        {"http://h/a?&&randomKey=1&", "http://h/a?&&randomKey=(hidden)&"},
        {"http://h/a", "http://h/a"},
    };
    for (const auto& [url, shown] : cases) EXPECT_EQ(ch::urlForLog(url), shown) << url;
}
