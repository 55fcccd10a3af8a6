// The server as a service under awkward clients: slow and idle connections, kept-alive
// connections, a taken port, connection limits and the health check. Requests go over raw
// sockets so that each test controls exactly what is sent and when.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/server/PostgresInstance.h"
#include "tests/server/ServerProcess.h"

namespace ch::server::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string kEvent =
    "gameCode=21007&userId=100001&version=1.2.0&channel=GooglePlay&operateId=1001";

int connectTo(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads one answer; its status, or -1 when the connection closed or nothing came in time.
int readAnswer(int fd, milliseconds limit = milliseconds(5000)) {
    std::string in;
    auto deadline = Clock::now() + limit;
    size_t headerEnd = std::string::npos;
    size_t total = std::string::npos;
    while (total == std::string::npos || in.size() < total) {
        auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return -1;
        char buffer[4096];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return -1;
        in.append(buffer, static_cast<size_t>(n));
        if (headerEnd == std::string::npos &&
            (headerEnd = in.find("\r\n\r\n")) != std::string::npos) {
            size_t at = in.find("Content-Length: ");
            if (at == std::string::npos || at > headerEnd) return -1;
            total = headerEnd + 4 + std::stoul(in.substr(at + 16));
        }
    }
    return std::atoi(in.c_str() + 9);  // "HTTP/1.1 200"
}

std::string postRequest(const std::string& path, const std::string& body) {
    return "POST " + path +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string getRequest(const std::string& target) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// True when the peer has closed the connection (or reset it) within the limit.
bool closedWithin(int fd, milliseconds limit) {
    auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char byte;
            ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
            if (n <= 0) return true;
        }
    }
    return false;
}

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

TEST_F(ServerServiceTest, APortThatIsTakenIsRefused) {
    auto first = start();
    ASSERT_TRUE(first->started());
    ServerProcess second({"--db", dir.file("other.db"), "--data-dir", dir.file("data"), "--listen",
                          "127.0.0.1:" + std::to_string(first->port())});
    EXPECT_FALSE(second.started());
    EXPECT_EQ(second.stop(), 1);
    EXPECT_NE(second.errText().find("cannot listen on 127.0.0.1:" + std::to_string(first->port()) +
                                    ": the port is taken"),
              std::string::npos)
        << second.errText();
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
