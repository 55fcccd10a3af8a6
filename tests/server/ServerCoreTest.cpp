// The request handling in-process, over a real database file.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "server/ServerCore.h"
#include "server/ServerReport.h"
#include "tests/server/PostgresInstance.h"
#include "tests/server/ServerProcess.h"

namespace ch::server {
namespace {

using testing::TempDir;

const char* kForm = "application/x-www-form-urlencoded";

std::string loginQuery(const std::string& key) {
    return "gameCode=21007&channel=GooglePlay&version=1.0&randomKey=" + key +
           "&idfa=aaa&packageName=com.plumtile.cubeharbor&country=US";
}

// On each kind of database: an SQLite file and a throw-away PostgreSQL.
class ServerCoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        std::string error;
        std::string target = dir.file("core.db");
        if (GetParam() == "postgresql") {
            CH_REQUIRE_POSTGRES(postgres);
            target = postgres->createDatabase(&error);
            ASSERT_FALSE(target.empty()) << error;
        }
        db = openServerDatabase(target, true, 4, &error);
        ASSERT_TRUE(db) << error;
        ServerCoreConfig config;
        config.gameCodes = {"21007"};
        config.configDocument = R"({"code":0,"msg":"","data":{}})";
        core = std::make_unique<ServerCore>(config, db.get());
    }

    nlohmann::ordered_json report() {
        std::string error;
        auto doc = buildReport(*db, true, &error);
        EXPECT_TRUE(doc) << error;
        return doc ? *doc : nlohmann::ordered_json();
    }

    TempDir dir;
    std::unique_ptr<ServerDatabase> db;
    std::unique_ptr<ServerCore> core;
};

INSTANTIATE_TEST_SUITE_P(Databases, ServerCoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(ServerCoreTest, ConcurrentLoginsOfOneKeyShareOneId) {
    std::vector<std::string> bodies(8);
    std::vector<std::thread> threads;
    for (auto& body : bodies) {
        threads.emplace_back([&] { body = core->login(loginQuery("17000000001111")).body; });
    }
    for (auto& t : threads) t.join();
    std::set<std::string> distinct(bodies.begin(), bodies.end());
    ASSERT_EQ(distinct.size(), 1u);
    EXPECT_EQ(*distinct.begin(), R"({"code":0,"msg":"ok","data":100001})");
    EXPECT_EQ(core->login(loginQuery("17000000002222")).body,
              R"({"code":0,"msg":"ok","data":100002})");

    auto doc = report();
    ASSERT_EQ(doc["players"].size(), 2u);
    EXPECT_EQ(doc["players"][0]["logins"].size(), 8u);
}

std::string payoutForm(const std::string& requestId, const std::string& account,
                       const std::string& tier = "1") {
    return "gameCode=21007&userId=100001&version=1.0&channel=GooglePlay&requestId=" + requestId +
           "&tier=" + tier + "&amount=500&account=" + account;
}

// A request sent again (a lost reply, a restart) answers the id it got the first time, also
// when both arrive at once; the report shows the address redacted, the operator's list whole.
TEST_P(ServerCoreTest, APayoutRequestIsStoredOnceAndItsAddressShownOnlyToTheOperator) {
    const std::string id = "0123456789abcdef0123456789abcdef";
    std::vector<std::string> bodies(6);
    std::vector<std::thread> threads;
    for (auto& body : bodies)
        threads.emplace_back([&] {
            body = core->handle("POST", "/api/client/payout", "/api/client/payout",
                                payoutForm(id, "me%40example.com"), kForm)
                       .body;
        });
    for (auto& t : threads) t.join();
    std::set<std::string> distinct(bodies.begin(), bodies.end());
    ASSERT_EQ(distinct.size(), 1u);
    EXPECT_EQ(*distinct.begin(), R"({"code":0,"msg":"ok","data":{"id":1}})");
    // Sent again later: the same id.
    EXPECT_EQ(core->handle("POST", "/api/client/payout", "/api/client/payout",
                           payoutForm(id, "me%40example.com"), kForm)
                  .body,
              *distinct.begin());
    // Another request, another id.
    EXPECT_NE(core->handle("POST", "/api/client/payout", "/api/client/payout",
                           payoutForm("another-request-1", "you%40example.org", "2"), kForm)
                  .body,
              *distinct.begin());

    auto doc = report();
    EXPECT_EQ(doc["payoutCount"], 2);
    ASSERT_EQ(doc["payouts"].size(), 2u);
    EXPECT_EQ(doc["payouts"][0]["account"], "m***@example.com");
    EXPECT_EQ(doc["payouts"][0]["requestId"], id);
    EXPECT_EQ(doc["payouts"][1]["tier"], 2);
    EXPECT_EQ(doc.dump().find("me@example.com"), std::string::npos);
    std::string error;
    auto whole = buildPayoutList(*db, &error);
    ASSERT_TRUE(whole) << error;
    EXPECT_EQ((*whole)[0]["account"], "me@example.com");
    EXPECT_EQ((*whole)[1]["account"], "you@example.org");
    EXPECT_EQ((*whole)[0]["amount"], 500);
}

TEST_P(ServerCoreTest, ABadPayoutRequestIsRefusedWithoutRepeatingTheAddress) {
    const std::string good = "0123456789abcdef";
    const struct {
        std::string form;
        const char* reason;
    } cases[] = {
        {payoutForm("short", "me%40example.com"), "requestId"},
        {payoutForm("0123456789abcdef'--", "me%40example.com"), "requestId"},
        {payoutForm(good, "secret-not-an-address"), "account"},
        {payoutForm(good, "me%40example.com", "0"), "tier"},
        {payoutForm(good, "me%40example.com", "1x"), "tier"},
        {"gameCode=21007&userId=100001&requestId=" + good + "&tier=1&amount=5", "account"},
        {payoutForm(good, "secret-not-an-address") + "&kind=paypal", "account"},
        {payoutForm(good, "me%40example.com") + "&kind=shop", "account ID"},
        {payoutForm(good, "secret%20id") + "&kind=shop", "account ID"},
        {payoutForm(good, "secret_id") + "&kind=gift", "kind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        Reply r = core->handle("POST", "/api/client/payout", "/api/client/payout", c.form, kForm);
        EXPECT_EQ(r.status, 400);
        EXPECT_NE(r.body.find(c.reason), std::string::npos) << r.body;
        EXPECT_EQ(r.body.find("secret"), std::string::npos);
    }
    EXPECT_EQ(core->handle("GET", "/api/client/payout", "/api/client/payout", "", kForm).status,
              405);
    EXPECT_EQ(report()["payoutCount"], 0);
}

// An item shop reward goes to an account ID, its tier the reward's ID.
TEST_P(ServerCoreTest, AShopRewardIsStoredWithItsAccountId) {
    Reply r =
        core->handle("POST", "/api/client/payout", "/api/client/payout",
                     payoutForm("shop-request-01", "Harbor_Fan.7", "1002") + "&kind=shop", kForm);
    ASSERT_EQ(r.status, 200) << r.body;
    std::string error;
    auto whole = buildPayoutList(*db, &error);
    ASSERT_TRUE(whole) << error;
    ASSERT_EQ(whole->size(), 1u);
    EXPECT_EQ((*whole)[0]["account"], "Harbor_Fan.7");
    EXPECT_EQ((*whole)[0]["tier"], 1002);
    EXPECT_EQ(report()["payouts"][0]["account"], "***");
}

TEST_P(ServerCoreTest, FirstAndLastSeenFollowTheReceiveTimes) {
    core->clock = [] { return std::string("T1"); };
    core->login(loginQuery("17000000001111"));
    core->handle("POST", "/api/client/log", "/api/client/log",
                 "gameCode=21007&userId=100001&version=1.0&channel=GooglePlay&operateId=1001",
                 kForm);
    core->clock = [] { return std::string("T2"); };
    core->login(loginQuery("17000000001111"));

    auto doc = report();
    EXPECT_EQ(doc["players"][0]["firstSeen"], "T1");
    EXPECT_EQ(doc["players"][0]["lastSeen"], "T2");
    EXPECT_EQ(doc["players"][0]["logins"][1]["receivedAt"], "T2");
    EXPECT_EQ(doc["events"][0]["receivedAt"], "T1");
}

TEST_P(ServerCoreTest, RoutingAndBodyTypes) {
    const std::string log = "gameCode=21007&userId=&version=1.0&channel=GooglePlay&operateId=1001";
    struct Case {
        const char* method;
        const char* path;
        const char* contentType;
        int status;
    };
    const Case cases[] = {
        {"POST", "/api/client/log", "application/x-www-form-urlencoded; charset=UTF-8", 200},
        {"POST", "/api/client/log", "Application/X-WWW-Form-Urlencoded", 200},
        {"POST", "/api/client/log", "multipart/form-data; boundary=x", 415},
        {"POST", "/api/client/log", "", 415},
        {"GET", "/api/client/log", kForm, 405},
        {"POST", "/api/client/config", kForm, 405},
        {"GET", "/api/client/other", kForm, 404},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core->handle(c.method, c.path, c.path, log, c.contentType).status, c.status)
            << c.method << " " << c.path << " " << c.contentType;
    }
    EXPECT_EQ(report()["eventCount"], 2);
}

TEST_P(ServerCoreTest, ValuesThatAreNotUtf8StillMakeAReport) {
    Reply reply = core->log(
        "gameCode=21007&userId=%FF&version=1.0&channel=GooglePlay&operateId=1001&params1=%FF%FE"
        "&params2=a%00b",
        kForm);
    ASSERT_EQ(reply.status, 200);
    auto doc = report();
    // Stored as sent, NUL included.
    EXPECT_EQ(doc["events"][0]["fields"]["params1"], "\xFF\xFE");
    EXPECT_EQ(doc["events"][0]["fields"]["params2"], std::string("a\0b", 3));
    EXPECT_EQ(doc["events"][0]["fields"]["userId"], "\xFF");
    EXPECT_NE(reportText(doc).find("\"params1\": \"\xEF\xBF\xBD\xEF\xBF\xBD\""), std::string::npos);
}

}  // namespace
}  // namespace ch::server
