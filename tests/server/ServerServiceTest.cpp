// The server as a service under awkward clients: slow and idle connections, kept-alive
// connections, a taken port, connection limits and the health check. Requests go over raw
// sockets so that each test controls exactly what is sent and when.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/server/PostgresInstance.h"
#include "tests/server/RawHttp.h"
#include "tests/server/ServerProcess.h"

namespace ch::server::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string kEvent =
    "gameCode=21007&userId=100001&version=1.2.0&channel=GooglePlay&operateId=1001";

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

class ServerServiceTest : public ::testing::Test {
  protected:
    std::unique_ptr<ServerProcess> start(std::vector<std::string> extra = {}, std::string db = {}) {
        std::vector<std::string> args = {"--db", db.empty() ? dir.file("server.db") : db,
                                         "--data-dir", dir.file("data")};
        args.insert(args.end(), extra.begin(), extra.end());
        auto server = std::make_unique<ServerProcess>(args);
        EXPECT_TRUE(server->started()) << server->errText();
        return server;
    }
    TempDir dir;
};

TEST_F(ServerServiceTest, DrippingAndIdleClientsHoldUpNoOne) {
    auto server = start({"--request-timeout", "5"});
    ASSERT_TRUE(server->started());
    const int port = server->port();

    std::vector<int> idle, dripping;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(connectTo(port));
        dripping.push_back(connectTo(port));
        ASSERT_GE(idle.back(), 0);
        ASSERT_GE(dripping.back(), 0);
    }
    // One header byte a second on every dripping connection.
    const std::string slow = postRequest("/api/client/log", kEvent);
    std::atomic<bool> done = false;
    std::thread dripper([&] {
        for (size_t i = 0; i < slow.size() && !done; ++i) {
            for (int fd : dripping) sendAll(fd, slow.substr(i, 1));
            for (int t = 0; t < 20 && !done; ++t) std::this_thread::sleep_for(milliseconds(50));
        }
    });

    // Normal clients meanwhile: a new connection per login, and one kept-alive connection.
    double worst = 0;
    int answered = 0;
    int kept = connectTo(port);
    auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until) {
        auto begin = Clock::now();
        int fresh = connectTo(port);
        ASSERT_TRUE(sendAll(fresh, getRequest("/api/client/user/getId?gameCode=21007&channel=c"
                                              "&version=1&randomKey=17000000001234&idfa=a"
                                              "&packageName=p&country=")));
        EXPECT_EQ(readAnswer(fresh, milliseconds(1000)), 200);
        close(fresh);
        ASSERT_TRUE(sendAll(kept, postRequest("/api/client/log", kEvent)));
        EXPECT_EQ(readAnswer(kept, milliseconds(1000)), 200);
        worst = std::max(worst, millisecondsSince(begin));
        ++answered;
        std::this_thread::sleep_for(milliseconds(50));
    }
    std::printf("with 40 dripping and 40 idle connections: %d rounds, slowest %.1f ms\n", answered,
                worst);
    EXPECT_LT(worst, 1000.0);
    EXPECT_GT(answered, 10);

    // A request that has not arrived whole within the time-out loses its connection.
    for (int fd : dripping) EXPECT_TRUE(closedWithin(fd, milliseconds(4500)));
    for (int fd : idle) EXPECT_TRUE(closedWithin(fd, milliseconds(500)));
    done = true;
    dripper.join();
    for (int fd : idle) close(fd);
    for (int fd : dripping) close(fd);
    close(kept);
}

TEST_F(ServerServiceTest, AKeptAliveConnectionAnswersEachRequestAtOnce) {
    auto server = start();
    ASSERT_TRUE(server->started());
    int fd = connectTo(server->port());
    ASSERT_GE(fd, 0);
    double total = 0, worst = 0;
    for (int i = 0; i < 20; ++i) {
        auto begin = Clock::now();
        ASSERT_TRUE(sendAll(fd, postRequest("/api/client/log", kEvent)));
        ASSERT_EQ(readAnswer(fd), 200) << "request " << i;
        double ms = millisecondsSince(begin);
        total += ms;
        worst = std::max(worst, ms);
    }
    close(fd);
    std::printf("20 requests on one connection: %.2f ms in all, slowest %.2f ms\n", total, worst);
    // Generous: a small-packet delay alone would cost about 40 ms a request.
    EXPECT_LT(total, 1000.0);
}

// Refused before it touches its database: no file is left behind by a server that never ran.
TEST_F(ServerServiceTest, APortThatIsTakenIsRefusedAndMakesNoDatabase) {
    auto first = start();
    ASSERT_TRUE(first->started());
    ServerProcess second({"--db", dir.file("other.db"), "--data-dir", dir.file("data"), "--listen",
                          "127.0.0.1:" + std::to_string(first->port())});
    EXPECT_FALSE(second.started());
    EXPECT_EQ(second.stop(), 1);
    EXPECT_NE(second.errText().find("cubeharbor-server: cannot listen on 127.0.0.1:" +
                                    std::to_string(first->port()) + ": the port is taken"),
              std::string::npos)
        << second.errText();
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.db")));
}

// At the limit a new connection is closed at once, not left waiting until a held one ends.
TEST_F(ServerServiceTest, AtTheConnectionLimitANewConnectionIsClosedAtOnce) {
    auto server = start({"--max-connections", "3", "--max-per-address", "0"});
    ASSERT_TRUE(server->started());
    // Three held open, each known to be taken (answered once, then kept alive and idle).
    std::vector<int> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(connectTo(server->port()));
        ASSERT_TRUE(sendAll(held.back(), getRequest("/healthz")));
        ASSERT_EQ(readAnswer(held.back()), 200);
    }
    for (int round = 0; round < 3; ++round) {
        auto begin = Clock::now();
        int extra = connectTo(server->port());
        sendAll(extra, getRequest("/healthz"));
        EXPECT_TRUE(closedWithin(extra, milliseconds(1000))) << "round " << round;
        EXPECT_LT(millisecondsSince(begin), 1000.0);
        close(extra);
    }
    EXPECT_NE(server->errText().find("cubeharbor-server: refused a connection from 127.0.0.1"),
              std::string::npos)
        << server->errText();

    // A held connection is served meanwhile, and once one closes there is room again.
    ASSERT_TRUE(sendAll(held[0], getRequest("/healthz")));
    EXPECT_EQ(readAnswer(held[0]), 200);
    close(held.back());
    held.pop_back();
    int status = -1;
    for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        std::this_thread::sleep_for(milliseconds(50));
        int again = connectTo(server->port());
        sendAll(again, getRequest("/healthz"));
        status = readAnswer(again, milliseconds(2000));
        close(again);
    }
    EXPECT_EQ(status, 200);
    for (int fd : held) close(fd);
}

// A stop lets a request already begun arrive and answers it; idle connections close at
// once, and a request that never completes holds the stop no longer than the time-out.
TEST_F(ServerServiceTest, AStopAnswersTheRequestsUnderWay) {
    auto server = start({"--request-timeout", "2"});
    ASSERT_TRUE(server->started());
    const std::string request = postRequest("/api/client/log", kEvent);
    const size_t half = request.size() - 20;
    int halfSent = connectTo(server->port());
    int neverDone = connectTo(server->port());
    int idle = connectTo(server->port());
    int kept = connectTo(server->port());
    ASSERT_TRUE(sendAll(kept, postRequest("/api/client/log", kEvent)));
    ASSERT_EQ(readAnswer(kept), 200);
    ASSERT_TRUE(sendAll(halfSent, request.substr(0, half)));
    ASSERT_TRUE(sendAll(neverDone, request.substr(0, half)));
    std::this_thread::sleep_for(milliseconds(500));  // both request lines read

    auto stopped = Clock::now();
    server->terminate();
    EXPECT_TRUE(closedWithin(idle, milliseconds(1000)));
    EXPECT_TRUE(closedWithin(kept, milliseconds(1000)));
    // No new connections once stopping.
    int late = connectTo(server->port());
    EXPECT_TRUE(late < 0 || closedWithin(late, milliseconds(1000)));
    if (late >= 0) close(late);

    ASSERT_TRUE(sendAll(halfSent, request.substr(half)));
    std::string head;
    EXPECT_EQ(readAnswer(halfSent, milliseconds(2000), &head), 200);
    EXPECT_NE(head.find("Connection: close"), std::string::npos) << head;
    EXPECT_TRUE(closedWithin(neverDone, milliseconds(3000)));
    EXPECT_EQ(server->stop(), 0);
    const double took = millisecondsSince(stopped);
    // It waited for the unfinished request (its 2 s run from the request's arrival, half a
    // second before the stop); a stop that did not wait takes a few milliseconds.
    EXPECT_GT(took, 1000.0);
    EXPECT_LT(took, 4000.0);
    for (int fd : {halfSent, neverDone, idle, kept}) close(fd);

    auto report = runServerCommand({"report", "--db", dir.file("server.db")});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.out.find("\"eventCount\": 2"), std::string::npos) << report.out;
}

TEST_F(ServerServiceTest, ConnectionsPerAddressAreLimited) {
    auto server = start({"--max-per-address", "3"});
    ASSERT_TRUE(server->started());
    std::vector<int> held;
    for (int i = 0; i < 3; ++i) held.push_back(connectTo(server->port()));
    // Let the server take the three before the fourth comes.
    std::this_thread::sleep_for(milliseconds(200));
    int extra = connectTo(server->port());
    sendAll(extra, getRequest("/healthz"));
    EXPECT_EQ(readAnswer(extra, milliseconds(2000)), -1);
    close(extra);

    // Once one closes, there is room again (as soon as the server has seen it close).
    close(held.back());
    held.pop_back();
    int status = -1;
    for (int attempt = 0; attempt < 50 && status != 200; ++attempt) {
        std::this_thread::sleep_for(milliseconds(100));
        int again = connectTo(server->port());
        sendAll(again, getRequest("/healthz"));
        status = readAnswer(again, milliseconds(2000));
        close(again);
    }
    EXPECT_EQ(status, 200);
    for (int fd : held) close(fd);
}

TEST_F(ServerServiceTest, HealthSaysWhetherTheDatabaseAnswers) {
    {
        auto server = start();
        int fd = connectTo(server->port());
        ASSERT_TRUE(sendAll(fd, getRequest("/healthz")));
        EXPECT_EQ(readAnswer(fd), 200);
        close(fd);
    }
    CH_REQUIRE_POSTGRES(postgres);
    std::string error;
    std::string url = postgres->createDatabase(&error);
    ASSERT_FALSE(url.empty()) << error;
    auto server = start({}, url);
    ASSERT_TRUE(server->started());
    auto health = [&] {
        int fd = connectTo(server->port());
        sendAll(fd, getRequest("/healthz"));
        int status = readAnswer(fd);
        close(fd);
        return status;
    };
    EXPECT_EQ(health(), 200);
    ASSERT_TRUE(postgres->dropDatabase(url, &error)) << error;
    EXPECT_EQ(health(), 503);
    EXPECT_NE(server->errText().find("the database does not answer"), std::string::npos);
}

}  // namespace
}  // namespace ch::server::testing
