// Whole start-ups against cubeharbor-server on 127.0.0.1: registration, the configuration
// and its fallbacks, progress reports and events, with the real libcurl client. Engine time
// follows the wall clock here, so the 3-second time-out means 3 real seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "LocalServer.h"
#include "backend/BackendContext.h"
#include "backend/NetInfoMgr.h"
#include "backend/PackagedResources.h"
#include "backend/PostEventScript.h"
#include "engine/Engine.h"
#include "platform/http/CurlHttpClient.h"
#include "storage/MemoryStore.h"
#include "storage/SaveDataManger.h"
#include "tests/backend/FakeHttpClient.h"
#include "tests/server/ServerProcess.h"

namespace {

using ch::server::testing::runServerCommand;
using ch::server::testing::ServerProcess;
using ch::server::testing::TempDir;
using Json = nlohmann::ordered_json;

// The packaged document keeps data.init as a string that itself holds JSON, so it is parsed twice
// and the changed part is dumped back into a string. Because ordered_json keeps the key order, two
// calls with the same interval give identical text, which lets the tests compare the stored
// online_data with it as plain strings.
std::string documentWithInterval(const std::string& interval) {
    auto root = Json::parse(ch::readPackagedText("LocationData").value());
    auto init = Json::parse(root["data"]["init"].get<std::string>());
    init["interval"] = interval;
    root["data"]["init"] = init.dump();
    return root.dump();
}

// The store, the context and the temporary directory outlive each engine, so calling startGame
// twice in a test acts as two starts of one installation. A new test gets a new fixture and begins
// with an empty store and database path.
class BackendServerTest : public ::testing::Test {
  protected:
    BackendServerTest() {
        // ctx holds raw pointers into the fixture, so whoever replaces http must set this one
        // again.
        ctx.http = http.get();
        ctx.attribution = &attribution;
        ctx.device.appVersion = "2.0.1";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a server process reads it.
        std::ofstream(dir.file("doc.json")) << documentWithInterval("12");
    }
    ~BackendServerTest() override { stopGame(); }

    std::vector<std::string> serverArgs(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--db", dir.file("server.db"), "--config-doc",
                                         dir.file("doc.json")};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    static std::string base(int port) { return "http://127.0.0.1:" + std::to_string(port); }

    NetInfoMgr* startGame(const std::string& url) {
        // The old engine goes before the settings change. The context and the store are then
        // handed to the new engine before its NetInfoMgr is fetched. Callers take the returned
        // pointer afresh after each start.
        stopGame();
        ctx.settings.backendUrl = url;
        engine = std::make_unique<ch::Engine>();
        BackendContext::give(*engine, &ctx);
        SaveDataManger::give(*engine, &store);
        started = std::chrono::steady_clock::now();
        last = started;
        return NetInfoMgr::GetInstance(*engine);
    }
    void stopGame() { engine.reset(); }
    // Ends the game and drops the client's kept-alive connections, so that servers stop at once.
    void closeConnections() {
        // The engine must go first, since its context still points at the client that the next
        // line destroys.
        stopGame();
        http = std::make_unique<ch::CurlHttpClient>();
        ctx.http = http.get();
    }
    // Frames paced by the wall clock until done() holds, for at most limit seconds.
    bool runUntil(const std::function<bool()>& done, double limit = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            auto now = std::chrono::steady_clock::now();
            // The tick gets the real time since the previous one, so engine->time() follows the
            // wall clock. last is a member, so time spent between two runUntil calls is counted in
            // the next tick. done() is asked only after a tick, so a frame runs even when the
            // condition already holds.
            engine->tick(std::chrono::duration<double>(now - last).count());
            last = now;
            if (done()) return true;
        }
        return false;
    }
    // Both halves are needed: after a time-out the manager is ready while its request is still
    // open.
    bool settled(NetInfoMgr* mgr) { return mgr->ready && http->inFlight() == 0; }
    Json report() {
        auto result = runServerCommand({"report", "--db", dir.file("server.db"), "--records"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // Exceptions are off, so output that is not JSON gives a discarded value instead of a
        // throw.
        return Json::parse(result.out, nullptr, false);
    }

    TempDir dir;
    ch::MemoryStore store;
    SaveDataManger save{store};
    std::unique_ptr<ch::CurlHttpClient> http = std::make_unique<ch::CurlHttpClient>();
    RecordingAttribution attribution;
    BackendContext ctx;
    // Declared after the store, the client and the context, so it is destroyed before them.
    std::unique_ptr<ch::Engine> engine;
    std::chrono::steady_clock::time_point started, last;
};

TEST_F(BackendServerTest, FirstStartRegistersOnceAndLaterStartsOnlyReport) {
    ServerProcess server(serverArgs());
    ASSERT_TRUE(server.started()) << server.errText();
    NetInfoMgr* mgr = startGame(base(server.port()));
    ASSERT_TRUE(runUntil([&] { return settled(mgr); }));
    EXPECT_EQ(mgr->configSource, "reply");
    EXPECT_EQ(mgr->InitData.interval, "12");
    const std::string id = store.getString("LocalServerId");
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(store.getString("online_data"), documentWithInterval("12"));

    // The store still holds the id from the first start, so this one has no need to register.
    mgr = startGame(base(server.port()));
    ASSERT_TRUE(runUntil([&] { return settled(mgr); }));
    EXPECT_EQ(store.getString("LocalServerId"), id);
    closeConnections();
    server.stop();

    Json r = report();
    ASSERT_EQ(r["players"].size(), 1u);
    ASSERT_EQ(r["players"][0]["logins"].size(), 1u);  // the second start made no login
    const Json& login = r["players"][0]["logins"][0]["fields"];
    EXPECT_EQ(login["idfa"], "aaa");
    EXPECT_EQ(login["randomKey"], store.getString("LocalUserId"));
    EXPECT_EQ(login["version"], "2.0.1");
    EXPECT_EQ(r["progressCount"], 2);  // one after registering, one at the second start
    EXPECT_EQ(r["progress"][1]["fields"]["userId"], id);
}

TEST_F(BackendServerTest, ALateReplyIsStoredForTheNextStart) {
    // A stored id makes this a later start, and the stored interval 11 can be told from the
    // server's 12.
    store.setString("LocalServerId", "1");
    store.setString("online_data", documentWithInterval("11"));
    ServerProcess server(serverArgs({"--delay-ms", "5000"}));
    ASSERT_TRUE(server.started()) << server.errText();
    NetInfoMgr* mgr = startGame(base(server.port()));
    ASSERT_TRUE(runUntil([&] { return mgr->ready; }));
    // The time-out falls at 3 s and the reply at 5 s at the earliest, so being ready before 4.5 s
    // shows that the time-out decided and not the reply.
    EXPECT_GE(engine->time(), 3.0);
    EXPECT_LT(engine->time(), 4.5);
    EXPECT_EQ(mgr->configSource, "stored");
    EXPECT_EQ(mgr->InitData.interval, "11");
    // The request outlives the time-out. Its reply replaces the stored document, while the running
    // game keeps interval 11.
    ASSERT_TRUE(runUntil([&] { return http->inFlight() == 0; }));
    EXPECT_EQ(store.getString("online_data"), documentWithInterval("12"));
    EXPECT_EQ(mgr->InitData.interval, "11");
    closeConnections();
}

TEST_F(BackendServerTest, NoUsableServerGivesThePackagedDefault) {
    int downPort = 0;
    {
        // Leaving the scope stops this server, which leaves a port number where nobody listens.
        LocalServer gone;
        downPort = gone.start();
    }
    LocalServer failing;
    failing.http().Get(".*", [](const httplib::Request&, httplib::Response& res) {
        // The body is a good document, so only the status can make the client turn it down.
        res.status = 500;
        res.set_content(documentWithInterval("12"), "application/json");
    });
    const int failingPort = failing.start();
    LocalServer garbage;
    garbage.http().Get(".*", [](const httplib::Request&, httplib::Response& res) {
        // Valid JSON with code 0, but init is an object where the real document has a string.
        res.set_content("{\"code\":0,\"data\":{\"init\":{}}}", "application/json");
    });
    const int garbagePort = garbage.start();

    for (int port : {downPort, failingPort, garbagePort}) {
        SCOPED_TRACE(port);
        // Without this, anything left from an earlier round could serve as the stored
        // configuration.
        store.deleteAll();
        NetInfoMgr* mgr = startGame(base(port));
        ASSERT_TRUE(runUntil([&] { return settled(mgr); }));
        EXPECT_LT(engine->time(), 3.0);  // the failure came first, not the time-out
        EXPECT_EQ(mgr->configSource, "packaged");
        EXPECT_EQ(store.getString("online_data"), "");
        EXPECT_EQ(store.getString("LocalServerId"), "");
    }
    closeConnections();
}

TEST_F(BackendServerTest, EventsArriveWithTheirFieldsInOrder) {
    ServerProcess server(serverArgs());
    ASSERT_TRUE(server.started()) << server.errText();
    NetInfoMgr* mgr = startGame(base(server.port()));
    PostEventScript* events = PostEventScript::GetInstance(*engine);
    // No id exists yet, so this event is expected with an empty userId, and the later one with the
    // id.
    events->SendNoParaEvent(1001);  // before the login has answered
    ASSERT_TRUE(runUntil([&] { return settled(mgr); }));
    const std::string id = store.getString("LocalServerId");
    events->SendEvent(1242, "3");
    // Wait for the event's reply before the client is dropped, as dropping it abandons open
    // requests.
    ASSERT_TRUE(runUntil([&] { return http->inFlight() == 0; }));
    closeConnections();
    server.stop();

    Json r = report();
    ASSERT_EQ(r["events"].size(), 2u);
    // Comparing the dumped text checks the order of the fields as well as their values.
    EXPECT_EQ(r["events"][0]["fields"].dump(),
              R"({"gameCode":"21007","userId":"","version":"2.0.1","channel":"GooglePlay",)"
              R"("operateId":"1001"})");
    EXPECT_EQ(
        r["events"][1]["fields"].dump(),
        R"({"gameCode":"21007","userId":")" + id +
            R"(","version":"2.0.1","channel":"GooglePlay","operateId":"1242","params1":"3"})");
}

}  // namespace
