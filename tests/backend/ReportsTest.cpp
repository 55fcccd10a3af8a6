// Event log, progress report, HTTP helper, named messages and attribution events.
#include "BackendFixture.h"
#include "backend/AttributionManager.h"
#include "backend/MessageCenterLogic.h"
#include "backend/NetWorkManager.h"
#include "backend/PostEventScript.h"

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Drives the backend reporting managers against the fixture's recorded HTTP requests, attribution
// events and log lines. A test fetches a manager from the engine, makes calls on it, then steps
// time with tick, run or poll, and request callbacks run only in those steps. The recorders keep
// growing during a test, so checks read the newest entry, or clear or count the list beforehand.
// Event posts are read back through lastLog().
class ReportsTest : public BackendFixture {
  protected:
    // Fetches the script and lets one frame pass before handing it over, so each test starts with
    // a script that has already been through a tick. That frame also counts toward elapsed time in
    // the timing test.
    PostEventScript* events() {
        PostEventScript* p = PostEventScript::GetInstance(*engine);
        engine->tick(kFrame);
        return p;
    }
    // Gives the form of the newest log post, or an empty form when none was sent. Call back() or
    // index into the result only after an event has gone out, because an empty form has no element
    // to read.
    ch::FormFields lastLog() {
        auto posts = http.requestsTo("/api/client/log");
        return posts.empty() ? ch::FormFields{} : posts.back().form;
    }
};

TEST_F(ReportsTest, EventFormFieldsInOrder) {
    PostEventScript* p = events();
    p->SendEvent(1242, "3");
    // The comparison covers order as well as content, and later checks rely on these positions:
    // index 1 is userId and index 5 is the first parameter. A player without an id still gets a
    // userId field, with empty text.
    const ch::FormFields expected = {{"gameCode", "21007"}, {"userId", ""},
                                     {"version", "1.2.3"},  {"channel", "GooglePlay"},
                                     {"operateId", "1242"}, {"params1", "3"}};
    EXPECT_EQ(lastLog(), expected);
    EXPECT_EQ(http.requestsTo("/api/client/log").back().url, "http://backend.test/api/client/log");
    p->SendNoParaEvent(1001);
    EXPECT_EQ(lastLog().size(), 5u);  // absent values make no field
    p->SendEvent(1243, "2", "0");
    EXPECT_EQ(lastLog().back(), (std::pair<std::string, std::string>{"params2", "0"}));
    store.setString("LocalServerId", "42");
    // An empty string counts as a value, so params1 is sent with empty text, whereas
    // SendNoParaEvent above leaves the field out.
    p->SendEvent(1001, "");
    EXPECT_EQ(lastLog()[1].second, "42");
    EXPECT_EQ(lastLog().back(), (std::pair<std::string, std::string>{"params1", ""}));
}

TEST_F(ReportsTest, GameEventsCarryTheBoardValuesOnceTheGuideIsDone) {
    PostEventScript* p = events();
    store.setInt("now_max", 17);
    store.setInt("now_score", 930);
    ctx.allTime = [] { return 61.5f; };
    p->SendEvent(1102, "a", "b", "c");
    // While new_user is not yet true, an event in the 1100 range sends three zeros, and the
    // caller's a, b and c are dropped.
    EXPECT_EQ(lastLog()[5].second, "0");
    EXPECT_EQ(lastLog()[6].second, "0");
    EXPECT_EQ(lastLog()[7].second, "0");
    save.SetBool("new_user", true);
    p->SendEvent(1102, "a");
    // Five fixed fields plus three board values make 8, although the caller passed a single
    // parameter.
    ASSERT_EQ(lastLog().size(), 8u);
    // The order is now_max, then the play time, then now_score. The time 61.5 is written without
    // trailing zeros.
    EXPECT_EQ(lastLog()[5].second, "17");
    EXPECT_EQ(lastLog()[6].second, "61.5");
    EXPECT_EQ(lastLog()[7].second, "930");
    p->SendEvent(1202, "x");  // outside 1100..1199 the caller's values stay
    EXPECT_EQ(lastLog().back().second, "x");
}

TEST_F(ReportsTest, AdEventsRaiseAttributionWithTheirDescriptions) {
    PostEventScript* p = events();
    struct C {
        int code;
        const char* placement;
        const char* description;
        const char* type;
    };
    // The code sets the type, 9002 giving 1 and 9102 giving 0, while the placement selects the
    // description. Placements 10 and 25 share one description, so the description alone does not
    // identify a placement.
    for (const C& c : {C{9002, "10", "阶段奖励", "1"}, C{9002, "13", "大转盘奖励", "1"},
                       C{9002, "27", "Roblox商店内碎片获得", "1"}, C{9002, "25", "阶段奖励", "1"},
                       C{9102, "112", "NoThanks", "0"}, C{9102, "113", "后台切前台时", "0"},
                       C{9102, "999", "复活弹窗的关闭按钮", "0"}}) {
        // Emptied for each case so that the size check and index 0 refer to this event alone.
        attribution.events.clear();
        p->SendEvent(c.code, c.placement);
        ASSERT_EQ(attribution.events.size(), 1u) << c.code << " " << c.placement;
        EXPECT_EQ(attribution.events[0].kind, "ad");
        EXPECT_EQ(attribution.events[0].params, (Params{{"id", c.description}, {"type", c.type}}))
            << c.placement;
        // The log post keeps the raw placement number; the description goes only to attribution.
        EXPECT_EQ(lastLog().back().second, c.placement);
    }
    attribution.events.clear();
    // Placements 10 and 112 have descriptions, yet these codes raise nothing, so the code decides
    // whether attribution is told.
    p->SendEvent(9001, "10");
    p->SendEvent(9107, "112");
    EXPECT_TRUE(attribution.events.empty());
}

TEST_F(ReportsTest, ProgressEvery120Seconds) {
    events();
    // With the frame spent in events() this is still short of 120 s; the next 1.1 s carry the
    // total past it.
    run(119);
    EXPECT_TRUE(http.requestsTo("/api/client/game_progress").empty());
    run(1.1);
    EXPECT_EQ(http.requestsTo("/api/client/game_progress").size(), 1u);
    // A second full period gives exactly one more request, so the timer repeats and does not fire
    // every frame once it is due.
    run(120);
    EXPECT_EQ(http.requestsTo("/api/client/game_progress").size(), 2u);
}

TEST_F(ReportsTest, ReplyOrErrorGoesToTheLog) {
    http.on("/api/client/log", {200, "logged-ok"});
    PostEventScript* p = events();
    p->SendNoParaEvent(1001);
    // The reply is handled during a tick, so its text cannot be expected in the log straight after
    // sending.
    engine->tick(kFrame);
    EXPECT_TRUE(log.contains("logged-ok"));
}

TEST_F(ReportsTest, HttpHelperOutcomes) {
    NetWorkManager* net = NetWorkManager::GetInstance(*engine);
    http.on("/ok", {200, "fine"});
    http.on("/missing", {404, "no"});
    http.on("/broken", {500, "no"});
    std::vector<std::string> outcomes;
    // No reply is set up for /down, which covers a request that fails without an HTTP status.
    for (const char* path : {"/ok", "/missing", "/broken", "/down"})
        net->HttpGet(
            std::string("http://h") + path,
            [&, path](const ch::HttpResponse& r) {
                // The path is captured by value because the callbacks run in the later tick, when
                // the loop variable no longer exists. The outcomes vector outlives that tick and
                // can be captured by reference.
                outcomes.push_back(std::string(path) + ":" + r.body);
            },
            [&, path] { outcomes.push_back(std::string(path) + ":fail"); });
    net->HttpPost(
        "http://h/broken", {{"a", "1"}},
        [&](const ch::HttpResponse&) { outcomes.push_back("post:ok"); },
        [&] { outcomes.push_back("post:fail"); });
    // Requests stay counted until they are answered, with GET and POST kept in separate lists.
    EXPECT_EQ(net->GetNetWorkGetListCount(), 4u);
    EXPECT_EQ(net->GetNetWorkPostListCount(), 1u);
    engine->tick(kFrame);
    // Only the 200 reply reaches the success callback; 404 and 500 count as failures even though
    // they carry a body. Outcomes follow the order of sending.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"/ok:fine", "/missing:fail", "/broken:fail",
                                                  "/down:fail", "post:fail"}));
    EXPECT_EQ(net->GetNetWorkGetListCount(), 0u);
    EXPECT_TRUE(log.contains("请求http://h/missing失败，错误：HTTP/1.1 404 Not Found"));
    EXPECT_TRUE(
        log.contains("Post请求http://h/broken失败，错误：HTTP/1.1 500 Internal Server Error"));

    // Taken after the earlier requests, so the later comparison shows that an empty URL adds none.
    // Neither callback runs for it, so a caller waiting for an answer gets only the log line.
    const size_t before = http.requests.size();
    bool called = false;
    net->HttpGet(
        "", [&](const ch::HttpResponse&) { called = true; }, [&] { called = true; });
    net->HttpPost(
        "", {}, [&](const ch::HttpResponse&) { called = true; }, [&] { called = true; });
    engine->tick(kFrame);
    EXPECT_FALSE(called);
    EXPECT_EQ(http.requests.size(), before);
    EXPECT_TRUE(log.contains("HttpGet请求URL地址不能为空"));
    EXPECT_TRUE(log.contains("HttpPost请求URL地址不能为空"));
}

TEST_F(ReportsTest, RepliesAfterTheManagerIsGoneAreDropped) {
    http.on("/slow", {200, "late", "", 1});
    bool called = false;
    NetWorkManager::GetInstance(*engine)->HttpGet(
        "http://h/slow", [&](const ch::HttpResponse&) { called = true; }, [&] { called = true; });
    // Destroying the engine takes the manager with it while the request is still open. The poll
    // then delivers the reply, and neither callback may run.
    engine.reset();
    http.poll();
    EXPECT_FALSE(called);
}

TEST_F(ReportsTest, NamedMessages) {
    MessageCenterLogic* center = MessageCenterLogic::GetInstance(*engine);
    std::vector<std::string> calls;
    // Only the addresses matter: they identify the owner of a registration, and the values are
    // never read.
    int a = 0, b = 0;
    center->Send("CashStart");  // nobody listens
    center->Remove("CashStart", &a);
    center->Register("CashStart", &a, [&](const MessageData&) { calls.push_back("a"); });
    center->Register("CashStart", &b, [&](const MessageData&) { calls.push_back("b"); });
    // An owner may register again under the same name; this adds a second handler instead of
    // replacing the first.
    center->Register("CashStart", &a, [&](const MessageData&) { calls.push_back("a2"); });
    center->Register("CashFinish", &b,
                     [&](const MessageData& m) { calls.push_back("f" + m.text); });
    center->Send("CashStart");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a2"}));
    calls.clear();
    // The oldest registration of that owner goes first, so "a" disappears while "a2" stays behind
    // "b".
    center->Remove("CashStart", &a);  // one registration only
    center->Send("CashStart");
    center->Send("CashFinish", {"!"});
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a2", "f!"}));
    calls.clear();
    center->Clear();
    center->Send("CashStart");
    EXPECT_TRUE(calls.empty());
}

TEST_F(ReportsTest, AttributionKindsAndParameters) {
    ctx.settings.attributionTokens = {{"ad", "tok-ad"}, {"open", "tok-open"}};
    AttributionManager* a = AttributionManager::GetInstance(*engine);
    struct C {
        EVENT_ID kind;
        std::vector<std::string> values;
        const char* name;
        Params params;
    };
    // Values are matched to parameter names by position, so their order is part of the contract.
    // Most pass through unchanged, but the guide step 1 is turned into the text 第1步. A missing
    // value leaves its parameter present with empty text.
    const std::vector<C> cases = {
        {EVENT_ID::guide_step,
         {"1", "操作引导开始"},
         "guide_step",
         {{"id", "第1步"}, {"name", "操作引导开始"}}},
        {EVENT_ID::money_change,
         {"gold", "-100", "knife技能消耗", "50", "3"},
         "money_change",
         {{"id", "gold"},
          {"value", "-100"},
          {"type", "knife技能消耗"},
          {"new_value", "50"},
          {"stage_id", "3"}}},
        {EVENT_ID::set_player_id, {"77"}, "set_player_id", {{"player_id", "77"}}},
        {EVENT_ID::stage_end,
         {"4", "5", "130", "0", "18"},
         "stage_end",
         {{"id", "4"},
          {"next_stage_id", "5"},
          {"time", "130"},
          {"result", "0"},
          {"power_ok", "18"}}},
        {EVENT_ID::stage_start, {"4"}, "stage_start", {{"id", "4"}}},
        {EVENT_ID::ad, {"NoThanks", "0"}, "ad", {{"id", "NoThanks"}, {"type", "0"}}},
        {EVENT_ID::open, {}, "open", {}},
        {EVENT_ID::stage_start, {}, "stage_start", {{"id", ""}}},  // too few values
    };
    for (const C& c : cases) {
        attribution.events.clear();
        a->PostEvent(c.kind, c.values);
        ASSERT_EQ(attribution.events.size(), 1u);
        EXPECT_EQ(attribution.events[0].kind, c.name);
        EXPECT_EQ(attribution.events[0].params, c.params) << c.name;
    }
    a->PostEvent(EVENT_ID::ad, {"x", "1"});
    EXPECT_EQ(attribution.events.back().token, "tok-ad");
    a->PostEvent(EVENT_ID::stage_start, {"1"});
    EXPECT_EQ(attribution.events.back().token, "");  // no token: still handed over
    // Both configured tokens begin with "tok-", so this one search proves that neither was written
    // to the log.
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("tok-"), std::string::npos);
}

}  // namespace
