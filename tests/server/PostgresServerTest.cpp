// Several servers on one PostgreSQL database: whichever answers, a random key has one id,
// and one report shows what all of them stored.
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/server/PostgresInstance.h"
#include "tests/server/ServerProcess.h"

namespace ch::server::testing {
namespace {

using Json = nlohmann::ordered_json;

TEST(PostgresServerTest, TwoServersGiveOneIdPerKeyAndOneReport) {
    CH_REQUIRE_POSTGRES(postgres);
    std::string error;
    const std::string url = postgres->createDatabase(&error);
    ASSERT_FALSE(url.empty()) << error;
    TempDir dir;
    // Both start at once: the schema is made once.
    ServerProcess first({"--db", url, "--data-dir", dir.file("data")});
    ServerProcess second({"--db", url, "--data-dir", dir.file("data")});
    ASSERT_TRUE(first.started()) << first.errText();
    ASSERT_TRUE(second.started()) << second.errText();
    const int ports[] = {first.port(), second.port()};
    // The one that found the tables made says nothing about it.
    for (const ServerProcess* server : {&first, &second})
        EXPECT_EQ(server->errText().find("NOTICE"), std::string::npos) << server->errText();

    // Eight clients log the same twenty keys in at the same moment, half through each server.
    constexpr int kKeys = 20, kClients = 8;
    std::mutex mutex;
    std::map<std::string, std::set<int64_t>> idsByKey;
    int failures = 0;
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client http("127.0.0.1", ports[c % 2]);
            http.set_read_timeout(10, 0);
            for (int k = 0; k < kKeys; ++k) {
                std::string key = "1700000000" + std::to_string(1000 + k);
                auto res = http.Get(("/api/client/user/getId?gameCode=21007&channel=GooglePlay"
                                     "&version=1.2.0&randomKey=" +
                                     key + "&idfa=aaa&packageName=p&country=SG")
                                        .c_str());
                auto event = http.Post("/api/client/log",
                                       "gameCode=21007&userId=1&version=1&channel=c&operateId=" +
                                           std::to_string(1001 + c % 2),
                                       "application/x-www-form-urlencoded");
                std::lock_guard<std::mutex> guard(mutex);
                if (!res || res->status != 200 || !event || event->status != 200) {
                    ++failures;
                    continue;
                }
                idsByKey[key].insert(Json::parse(res->body)["data"].get<int64_t>());
            }
        });
    }
    for (auto& t : clients) t.join();
    EXPECT_EQ(failures, 0);

    std::set<int64_t> allIds;
    for (const auto& [key, ids] : idsByKey) {
        EXPECT_EQ(ids.size(), 1u) << key;
        allIds.insert(*ids.begin());
    }
    EXPECT_EQ(allIds.size(), static_cast<size_t>(kKeys));
    EXPECT_GE(*allIds.begin(), 100001);

    auto result = runServerCommand({"report", "--db", url});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    Json doc = Json::parse(result.out);
    ASSERT_EQ(doc["players"].size(), static_cast<size_t>(kKeys));
    for (const auto& player : doc["players"]) {
        EXPECT_EQ(player["logins"].size(), static_cast<size_t>(kClients));
        EXPECT_EQ(idsByKey[player["randomKey"]].count(player["id"].get<int64_t>()), 1u);
    }
    EXPECT_EQ(doc["eventCount"], kKeys * kClients);
    EXPECT_EQ(doc["eventsByOperateId"].dump(), R"({"1001":80,"1002":80})");
}

// A start on tables that exist is silent: no "relation ... already exists" notices.
TEST(PostgresServerTest, AStartOnExistingTablesSaysNothingAboutThem) {
    CH_REQUIRE_POSTGRES(postgres);
    std::string error;
    const std::string url = postgres->createDatabase(&error);
    ASSERT_FALSE(url.empty()) << error;
    TempDir dir;
    for (int round = 0; round < 2; ++round) {
        ServerProcess server({"--db", url, "--data-dir", dir.file("data")});
        ASSERT_TRUE(server.started()) << server.errText();
        EXPECT_EQ(server.stop(), 0);
        // Only the access log and the stop: nothing from the database.
        EXPECT_EQ(server.errText(), "cubeharbor-server: stopped\n") << "round " << round;
    }
    auto result = runServerCommand({"report", "--db", url});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
}

// The pooled connections break when PostgreSQL restarts; the next requests still succeed.
TEST(PostgresServerTest, AServerCarriesOnWhenPostgresRestarts) {
    CH_REQUIRE_POSTGRES(postgres);
    std::string error;
    const std::string url = postgres->createDatabase(&error);
    ASSERT_FALSE(url.empty()) << error;
    TempDir dir;
    ServerProcess server({"--db", url, "--data-dir", dir.file("data"), "--threads", "2"});
    ASSERT_TRUE(server.started()) << server.errText();
    auto post = [&] {
        httplib::Client http("127.0.0.1", server.port());
        auto res = http.Post("/api/client/log",
                             "gameCode=21007&userId=1&version=1&channel=c&operateId=1001",
                             "application/x-www-form-urlencoded");
        return res ? res->status : -1;
    };
    // Two at once, so that both pooled connections are in use before the restart.
    std::thread other([&] { EXPECT_EQ(post(), 200); });
    EXPECT_EQ(post(), 200);
    other.join();
    ASSERT_TRUE(postgres->restart());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(post(), 200) << "request " << i << server.errText();
    auto result = runServerCommand({"report", "--db", url});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Json::parse(result.out)["eventCount"], 6);
}

TEST(PostgresServerTest, ReportOfADatabaseWithoutOurTablesIsAnError) {
    CH_REQUIRE_POSTGRES(postgres);
    std::string error;
    const std::string url = postgres->createDatabase(&error);
    ASSERT_FALSE(url.empty()) << error;
    auto result = runServerCommand({"report", "--db", url});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no Cube Harbor tables"), std::string::npos) << result.err;

    // An address that answers nowhere is a clear error too, and shows no password.
    result = runServerCommand(
        {"report", "--db", "postgresql://cubeharbor:secret@127.0.0.1:1/none?connect_timeout=2"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot open database postgresql://cubeharbor:***@127.0.0.1:1"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("secret"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace ch::server::testing
