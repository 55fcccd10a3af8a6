// cubeharbor against the real cubeharbor-server on 127.0.0.1: headless scripted runs paced to
// the wall clock, each a whole program start (settings, store, libcurl, attribution log) and
// quit. What arrived is read back with `cubeharbor-server report`.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "backend/PackagedResources.h"
#include "tests/server/ServerProcess.h"

namespace {

using ch::server::testing::runServerCommand;
using ch::server::testing::ServerProcess;
using ch::server::testing::TempDir;
using Json = nlohmann::ordered_json;

struct ProgramRun {
    int code = -1;
    std::vector<Json> lines;
    std::string err;
};

class BackendRun : public ::testing::Test {
  protected:
    BackendRun() {
        // The server answers a document of its own, so a stored reply is told from the
        // packaged default.
        Json doc = Json::parse(ch::readPackagedText("LocationData").value());
        Json init = Json::parse(doc["data"]["init"].get<std::string>());
        init["interval"] = "13";
        doc["data"]["init"] = init.dump();
        document = doc.dump();
        std::ofstream(dir.file("doc.json")) << document;
    }

    std::unique_ptr<ServerProcess> startServer() {
        auto s = std::make_unique<ServerProcess>(std::vector<std::string>{
            "--db", dir.file("server.db"), "--config-doc", dir.file("doc.json")});
        return s;
    }
    std::string settings(const std::string& url) {
        const std::string path = dir.file("settings.json");
        std::ofstream(path) << Json{{"backend_url", url}}.dump();
        return path;
    }
    static std::string at(int port) { return "http://127.0.0.1:" + std::to_string(port); }

    ProgramRun play(const std::string& settingsPath, const std::string& script) {
        std::ofstream(dir.file("script.txt")) << script;
        const std::string cmd = std::string(CH_BINARY_DIR) +
                                "/app/cubeharbor --headless --realtime --settings " + settingsPath +
                                " --data-dir " + dir.file("data") + " --script " +
                                dir.file("script.txt") + " 2>" + dir.file("stderr.txt");
        ProgramRun r;
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return r;
        std::string out;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        const int status = ::pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) r.lines.push_back(Json::parse(line));
        std::ifstream err(dir.file("stderr.txt"));
        std::ostringstream text;
        text << err.rdbuf();
        r.err = text.str();
        return r;
    }
    Json report() {
        auto result = runServerCommand({"report", "--db", dir.file("server.db"), "--records"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return Json::parse(result.out, nullptr, false);
    }
    std::vector<Json> attributionLines() {
        std::vector<Json> v;
        std::ifstream in(dir.file("data") + "/attribution.jsonl");
        for (std::string line; std::getline(in, line);) v.push_back(Json::parse(line));
        return v;
    }

    TempDir dir;
    std::string document;
};

constexpr const char* kStartUp = "wait-ready\nwait-net\nnet\n";
// A returning player: the start-up ends on the home screen (no game runs at quit).
constexpr const char* kPastGuide = "store set new_user true as bool\n";

// The events of the report apart from the ad gateway's (9001..9199), which follow the local
// ad service's loads.
std::vector<Json> gameEvents(const Json& report) {
    std::vector<Json> v;
    for (const Json& e : report["events"])
        if (e["fields"]["operateId"].get<std::string>().rfind("9", 0) != 0) v.push_back(e);
    return v;
}

TEST_F(BackendRun, FirstStartRegistersAndStoresTheReplyLaterStartsOnlyReport) {
    auto server = startServer();
    ASSERT_TRUE(server->started()) << server->errText();
    const std::string s = settings(at(server->port()));

    ProgramRun first = play(s, std::string(kPastGuide) + kStartUp + "store get online_data\n");
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(first.lines.size(), 2u);
    const Json& net = first.lines[0];
    EXPECT_EQ(net["ready"], true);
    EXPECT_EQ(net["configSource"], "reply");
    EXPECT_EQ(net["registered"], true);
    EXPECT_EQ(net["requests"], 0);
    const std::string id = net["serverId"];
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(first.lines[1]["value"], document);

    ProgramRun second = play(s, std::string(kPastGuide) + kStartUp);
    ASSERT_EQ(second.code, 0) << second.err;
    ASSERT_EQ(second.lines.size(), 1u);
    EXPECT_EQ(second.lines[0]["configSource"], "reply");
    EXPECT_EQ(second.lines[0]["serverId"], id);
    server->stop();

    Json r = report();
    ASSERT_EQ(r["players"].size(), 1u);
    EXPECT_EQ(std::to_string(r["players"][0]["id"].get<int64_t>()), id);
    EXPECT_EQ(r["players"][0]["logins"].size(), 1u);  // none at the second start
    ASSERT_EQ(r["progressCount"], 2);                 // after registering, and at the second start
    EXPECT_EQ(r["progress"][1]["fields"]["userId"], id);
    EXPECT_TRUE(gameEvents(r).empty());
}

TEST_F(BackendRun, APlayedGameSendsItsEventsAndReportsOnQuit) {
    auto server = startServer();
    ASSERT_TRUE(server->started()) << server->errText();
    // The game's events have arrived before the quit, which only has the report to send.
    ProgramRun run = play(settings(at(server->port())),
                          std::string(kPastGuide) + kStartUp + "start 5\nwait 0.5\nwait-net\n");
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string id = run.lines.at(0)["serverId"];
    server->stop();

    Json r = report();
    const std::string version = r["players"][0]["logins"][0]["fields"]["version"];
    // The loading screen's "1001" when it completes, then the game's start.
    const std::vector<Json> events = gameEvents(r);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["fields"]["operateId"], "1001");
    EXPECT_EQ(events[1]["fields"].dump(),
              R"({"gameCode":"21007","userId":")" + id + R"(","version":")" + version +
                  R"(","channel":"GooglePlay","operateId":"1100","params1":"5","params2":"0",)"
                  R"("params3":"0"})");
    // Quitting during the game sent the app to the background, which reports the totals.
    ASSERT_EQ(r["progressCount"], 2);
    const Json& quit = r["progress"][1]["fields"];
    EXPECT_EQ(quit["userId"], id);
    EXPECT_EQ(quit["resource5"], "1");  // games started
    EXPECT_EQ(quit.size(), 11u);

    const std::vector<Json> attribution = attributionLines();
    ASSERT_EQ(attribution.size(), 3u);
    EXPECT_EQ(attribution[0].dump(),
              R"({"kind":"set_player_id","token":"","params":{"player_id":")" + id + R"("}})");
    EXPECT_EQ(attribution[1]["kind"], "open");  // the loading screen completed
    EXPECT_EQ(attribution[2].dump(), R"({"kind":"stage_start","token":"","params":{"id":"1"}})");
}

// A withdrawal made with no back end (typed in through the script's `type`, as a player types
// it) is kept in the store, sent once the server answers on a later start, received once,
// and not sent again after that; the player sees the id it was received under.
TEST_F(BackendRun, APayoutRequestMadeOfflineReachesTheServerOnceAfterARestart) {
    auto server = startServer();
    ASSERT_TRUE(server->started()) << server->errText();
    const std::string online = settings(at(server->port()));
    ProgramRun login = play(online, std::string(kPastGuide) + kStartUp);
    ASSERT_EQ(login.code, 0) << login.err;
    const std::string userId = login.lines.at(0)["serverId"];
    server->stop();

    // The server is down: the request is made and kept.
    const std::string withdraw = std::string(kPastGuide) +
                                 "store set cash_number 1500\n"
                                 "store set max_number 40\n"
                                 "wait-ready\n"
                                 "wait 3\n"  // the loading screen leaves
                                 "tap HomePanel/cashObj/CashBtn\n"
                                 "wait 1\n"
                                 "tap RedeemItem_Paypal1/redeemButton\n"
                                 "type inputText1 pay@exampel {backspace} {backspace} le.com\n"
                                 "type inputText2 \"pay@example.com\"\n"
                                 "node inputText1\n"
                                 "tap emailConfirm\n"
                                 "wait 0.5\n"
                                 "node RedeemItem_Paypal1/request/requestText\n"
                                 "store get cash_number\n";
    ProgramRun offline = play(settings(at(1)), withdraw);  // port 1 refuses at once
    ASSERT_EQ(offline.code, 0) << offline.err;
    ASSERT_EQ(offline.lines.size(), 3u);
    EXPECT_EQ(offline.lines[0]["text"], "pay@example.com");
    EXPECT_EQ(offline.lines[1]["text"], "Request saved, sending it...");
    EXPECT_EQ(offline.lines[2]["value"], 1000);
    // The address is personal: it is in no log line of the program.
    EXPECT_EQ(offline.err.find("pay@example.com"), std::string::npos) << offline.err;

    // The server is back: the next start sends it, and the row shows it received.
    auto again = startServer();
    ASSERT_TRUE(again->started()) << again->errText();
    const std::string sent = std::string(kStartUp) +
                             "wait 3\nwait-net\n"
                             "tap HomePanel/cashObj/CashBtn\nwait 1\n"
                             "node RedeemItem_Paypal1/request/requestText\n"
                             "store get payout_requests\n";
    ProgramRun first = play(settings(at(again->port())), sent);
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_EQ(first.lines.size(), 3u);
    EXPECT_EQ(first.lines[1]["text"], "Request received, id 1");
    const Json stored = Json::parse(first.lines[2]["value"].get<std::string>());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["serverId"], 1);
    EXPECT_FALSE(stored[0].contains("account"));  // no longer needed on the device
    // A later start sends nothing more.
    ProgramRun later =
        play(settings(at(again->port())), std::string(kStartUp) + "wait 1\nwait-net\n");
    ASSERT_EQ(later.code, 0) << later.err;
    again->stop();

    Json r = report();
    ASSERT_EQ(r["payoutCount"], 1);
    EXPECT_EQ(r["payouts"][0]["account"], "p***@example.com");
    EXPECT_EQ(r["payouts"][0]["userId"], userId);
    EXPECT_EQ(r["payouts"][0]["tier"], 1);
    EXPECT_EQ(r["payouts"][0]["amount"], 500);
    EXPECT_EQ(r["payouts"][0]["requestId"], stored[0]["id"]);
    auto list = runServerCommand({"payouts", "--db", dir.file("server.db")});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(Json::parse(list.out)[0]["account"], "pay@example.com");
    // The server's own log has the request, not the address.
    EXPECT_EQ(again->errText().find("pay@example.com"), std::string::npos);
}

// A gem pack redeemed in the item shop reaches the server as a shop payout: the pack's ID as
// its tier, its gems as the amount, the account ID as typed.
TEST_F(BackendRun, AShopRedemptionReachesTheServerAsAShopPayout) {
    auto server = startServer();
    ASSERT_TRUE(server->started()) << server->errText();
    const std::string redeem = std::string(kPastGuide) + kStartUp +
                               "store set cash_number 1250\n"
                               "store set RobloxGuide true as bool\n"
                               "wait 3\n"
                               "tap HomePanel/ShopButton\n"
                               "wait 1\n"
                               "tap Reward2/RobloxRewardWeidget/ClaimBtn\n"
                               "wait 1\n"
                               "type OneInputField harbor_fan\n"
                               "type TwoInputField harbor_fan\n"
                               "tap ClimeBtn\n"
                               "wait 0.5\nwait-net\n"
                               "store get payout_requests\n";
    ProgramRun run = play(settings(at(server->port())), redeem);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_EQ(run.lines.size(), 2u);
    const Json stored = Json::parse(run.lines[1]["value"].get<std::string>());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["serverId"], 1);
    EXPECT_EQ(stored[0]["kind"], "shop");
    server->stop();
    auto list = runServerCommand({"payouts", "--db", dir.file("server.db")});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const Json payouts = Json::parse(list.out);
    ASSERT_EQ(payouts.size(), 1u);
    EXPECT_EQ(payouts[0]["tier"], 1002);
    EXPECT_EQ(payouts[0]["amount"], 80);
    EXPECT_EQ(payouts[0]["account"], "harbor_fan");
}

TEST_F(BackendRun, WithoutAUsableBackEndThePackagedDefaultIsPlayed) {
    struct Case {
        const char* name;
        std::string url;
        const char* script;
    };
    // Port 1 on the loopback refuses at once; offline the game is ready before any frame.
    const Case cases[] = {
        {"offline", "", "net\nstart 5\nboard\n"},
        {"server down", at(1), "wait-ready\nnet\nstart 5\nboard\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.file("data"));
        ProgramRun run = play(settings(c.url), c.script);
        ASSERT_EQ(run.code, 0) << run.err;
        ASSERT_EQ(run.lines.size(), 2u);
        EXPECT_EQ(run.lines[0]["ready"], true);
        EXPECT_EQ(run.lines[0]["configSource"], "packaged");
        EXPECT_EQ(run.lines[0]["registered"], false);
        EXPECT_FALSE(run.lines[1]["cubes"].empty());
    }
}

// A new 10 opens the cash reward screen, and the server hears of it ("1101") once; the same
// merge on a board that had already reached 10 offers nothing and reports nothing.
TEST_F(BackendRun, ANewTenIsReportedOnceWhenItsCashIsOffered) {
    auto server = startServer();
    ASSERT_TRUE(server->started()) << server->errText();
    auto twoNines = [](int nowMax) {
        return std::string(kPastGuide) + kStartUp + "store set have_save true as bool\n" +
               "store set now_max " + std::to_string(nowMax) + " as int\n" +
               "store set location_list 0,0 1,0 2,0 3,0 0,-1 1,-1 2,-1 3,-1 4,-1 5,-1 as "
               "stringarray\n"
               "store set number_list 9 9 3 4 1 2 3 4 5 6 as intarray\n"
               "store set isgold_list 0 0 0 0 0 0 0 0 0 0 as intarray\n"
               "wait 4\ntap HomePanel/PlayButton\nwait 2\ntap GamePanel/tapToPlay\nwait 2\n"
               "press 1 0\ndrag 1 2\ndrag 0 1\ndrag 0 0\nrelease\nsettle\nwait 1\n"
               "node CashRewardPanel\nwait-net\n";
    };
    ProgramRun already = play(settings(at(server->port())), twoNines(10));
    ASSERT_EQ(already.code, 0) << already.err;
    ASSERT_EQ(already.lines.size(), 2u);
    EXPECT_EQ(already.lines[1]["active"], false);
    std::filesystem::remove_all(dir.file("data"));
    ProgramRun fresh = play(settings(at(server->port())), twoNines(9));
    ASSERT_EQ(fresh.code, 0) << fresh.err;
    ASSERT_EQ(fresh.lines.size(), 2u);
    EXPECT_EQ(fresh.lines[1]["active"], true);
    server->stop();

    std::vector<Json> milestones;
    for (const Json& e : gameEvents(report()))
        if (e["fields"]["operateId"] == "1101") milestones.push_back(e);
    ASSERT_EQ(milestones.size(), 1u);
    EXPECT_EQ(milestones[0]["fields"]["userId"], fresh.lines[0]["serverId"]);
}

}  // namespace
