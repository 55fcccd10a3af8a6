// The libcurl client: replies, errors and form bodies, and a slow reply that never holds up
// a poll.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "LocalServer.h"
#include "platform/http/CurlHttpClient.h"

namespace {

// Polls until every request has finished (at most 10 s of real time).
void drain(ch::CurlHttpClient& client) {
    // Running out of time is not reported here: the loop just ends, and the caller's own checks
    // must notice the missing reply. Requests started by a completion are waited for too, since
    // inFlight() is read again after each poll.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (client.inFlight() > 0 && std::chrono::steady_clock::now() < until) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST(CurlHttpClient, RepliesErrorsAndForms) {
    LocalServer server;
    std::string formBody;
    server.http().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("fine", "text/plain");
    });
    server.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("nothing here", "text/plain");
    });
    server.http().Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        formBody = req.body;
        // The handler sends the request's Content-Type back as the body, so the test can read the
        // header from got[2].
        res.set_content(req.get_header_value("Content-Type"), "text/plain");
    });
    server.start();

    ch::CurlHttpClient client;
    // One slot for each request, so the order in which they finish does not matter.
    std::vector<ch::HttpResponse> got(3);
    client.get(server.base() + "/ok", [&](const ch::HttpResponse& r) { got[0] = r; });
    client.get(server.base() + "/missing", [&](const ch::HttpResponse& r) { got[1] = r; });
    client.postForm(server.base() + "/form", {{"b", "x&y=z"}, {"a", "汉 字"}, {"c", ""}},
                    [&](const ch::HttpResponse& r) { got[2] = r; });
    EXPECT_EQ(client.inFlight(), 3u);
    drain(client);

    EXPECT_FALSE(got[0].failed());
    EXPECT_EQ(got[0].status, 200);
    EXPECT_EQ(got[0].body, "fine");
    // A 404 counts as failed, with the status line as its error, yet the body is still handed
    // over.
    EXPECT_TRUE(got[1].failed());
    EXPECT_EQ(got[1].error, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(got[1].body, "nothing here");
    EXPECT_EQ(got[2].body, "application/x-www-form-urlencoded");
    // Fields keep the order given, b before a. Inside a value & becomes %26 and = becomes %3D, a
    // space becomes %20 and not a plus sign, 汉 becomes its three UTF-8 bytes, and an empty value
    // still sends "c=".
    EXPECT_EQ(formBody, "b=x%26y%3Dz&a=%E6%B1%89%20%E5%AD%97&c=");
}

TEST(CurlHttpClient, AReplyPastTheSizeLimitFailsAndIsNotKept) {
    LocalServer server;
    // One byte past the limit, the smallest reply that must fail.
    const std::string big(ch::kMaxReplyBytes + 1, 'x');
    server.http().Get("/sized", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "text/plain");
    });
    server.http().Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        // A chunked reply announces no length, so the client can find the excess only by counting
        // what arrives. The provider goes on to three times the limit in pieces of 65536 bytes,
        // each read from the start of big, so the limit must be at least 65535.
        res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= 3 * ch::kMaxReplyBytes) {
                sink.done();
                return true;
            }
            return sink.write(big.data(), 65536);
        });
    });
    server.http().Get("/fits", [&](const httplib::Request&, httplib::Response& res) {
        // Dropping one character leaves exactly kMaxReplyBytes, which must still pass.
        res.set_content(big.substr(1), "text/plain");
    });
    server.start();
    ch::CurlHttpClient client;
    std::vector<ch::HttpResponse> got(3);
    client.get(server.base() + "/sized", [&](const ch::HttpResponse& r) { got[0] = r; });
    client.get(server.base() + "/chunked", [&](const ch::HttpResponse& r) { got[1] = r; });
    client.get(server.base() + "/fits", [&](const ch::HttpResponse& r) { got[2] = r; });
    drain(client);
    for (int i : {0, 1}) {
        EXPECT_TRUE(got[i].failed()) << i;
        EXPECT_EQ(got[i].error, ch::replyTooLargeError()) << i;
        // A part of the reply may remain in the body, but no more than the limit.
        EXPECT_LE(got[i].body.size(), ch::kMaxReplyBytes) << i;
    }
    EXPECT_FALSE(got[2].failed()) << got[2].error;
    EXPECT_EQ(got[2].body.size(), ch::kMaxReplyBytes);
}

TEST(CurlHttpClient, NoServerIsANetworkError) {
    int port = 0;
    {
        LocalServer gone;
        // The server stops at the end of this scope, so the request meets a port without a
        // listener.
        port = gone.start();
    }
    ch::CurlHttpClient client;
    ch::HttpResponse got;
    bool done = false;
    client.get("http://127.0.0.1:" + std::to_string(port) + "/x", [&](const ch::HttpResponse& r) {
        got = r;
        done = true;
    });
    drain(client);
    // A response that was never filled in could look much like this failure, so the test first
    // makes sure that the callback ran.
    ASSERT_TRUE(done);
    EXPECT_TRUE(got.failed());
    EXPECT_EQ(got.status, 0);
    EXPECT_FALSE(got.error.empty());
}

TEST(CurlHttpClient, AHangingRequestDoesNotHoldUpPolls) {
    LocalServer server;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    server.http().Get("/hang", [&](const httplib::Request&, httplib::Response& res) {
        std::unique_lock lock(m);
        // The handler runs on a server thread and waits for the test to set release. The 10 s cap
        // lets it finish even if the test gives up early, so stopping the server is not blocked
        // for good.
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        res.set_content("late", "text/plain");
    });
    server.http().Get("/quick", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("quick", "text/plain");
    });
    server.start();
    ch::CurlHttpClient client;
    std::vector<std::string> order;
    client.get(server.base() + "/hang",
               [&](const ch::HttpResponse& r) { order.push_back(r.body); });
    client.get(server.base() + "/quick",
               [&](const ch::HttpResponse& r) { order.push_back(r.body); });
    // Polls keep returning while the first request hangs; the second finishes meanwhile.
    for (int i = 0; i < 5000 && order.empty(); ++i) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The later request has overtaken the hanging one, which is still counted as in flight.
    EXPECT_EQ(order, (std::vector<std::string>{"quick"}));
    EXPECT_EQ(client.inFlight(), 1u);
    {
        // release is changed under the mutex, so the handler cannot miss the change between
        // testing it and going to sleep.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    drain(client);
    EXPECT_EQ(order, (std::vector<std::string>{"quick", "late"}));
}

TEST(CurlHttpClient, CompletionsMayStartRequests) {
    LocalServer server;
    server.http().Get("/n", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("n", "text/plain");
    });
    server.start();
    ch::CurlHttpClient client;
    int count = 0;
    // The function captures itself by reference so that it can pass itself on. Calls 1 and 2 each
    // start another request and call 3 does not, giving three in all. Each new request begins
    // inside the completion of the one before.
    std::function<void(const ch::HttpResponse&)> again = [&](const ch::HttpResponse&) {
        if (++count < 3) client.get(server.base() + "/n", again);
    };
    client.get(server.base() + "/n", again);
    drain(client);
    EXPECT_EQ(count, 3);
}

TEST(CurlHttpClient, DroppedWithRequestsInFlight) {
    LocalServer server;
    server.http().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // Long enough for the client to be destroyed while its request is still open.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        res.set_content("slow", "text/plain");
    });
    server.start();
    bool called = false;
    {
        ch::CurlHttpClient client;
        client.get(server.base() + "/slow", [&](const ch::HttpResponse&) { called = true; });
        // One poll sets the request going; the scope then ends, and its callback must not run.
        client.poll();
    }
    EXPECT_FALSE(called);
}

// A server that answers one connection with fixed bytes, whatever was asked.
class RawReplyServer {
  public:
    // The socket listens before the constructor returns, so a client may connect at once, even
    // before the thread reaches accept. The address starts zeroed, so port 0 is bound, the system
    // picks a free one, and getsockname reads it back.
    explicit RawReplyServer(std::string reply) : reply_(std::move(reply)) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(listen(listen_, 1), 0);
        socklen_t length = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &length);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            const int fd = accept(listen_, nullptr, nullptr);
            if (fd < 0) return;
            std::string request;
            char buffer[4096];
            // Reads up to the blank line that ends the headers, which is the whole of a GET
            // request.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            // With MSG_NOSIGNAL a connection already closed by the client makes send fail, instead
            // of raising SIGPIPE and ending the test process.
            EXPECT_EQ(send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(reply_.size()));
            // The half-close marks the end of the reply. Reading on until the client closes avoids
            // a reset, which could discard reply bytes the client has not read yet.
            shutdown(fd, SHUT_WR);
            while (recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            close(fd);
        });
    }
    ~RawReplyServer() {
        // Waits for the one connection to be served and closed, so a test must connect once and
        // let go of its client before this runs.
        thread_.join();
        close(listen_);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    std::string reply_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// A reply that is no HTTP answer curl accepts without a status (found by fuzzing the reply
// path): a failure, and it says why.
TEST(CurlHttpClient, AReplyWithoutAStatusFailsAndSaysWhy) {
    RawReplyServer server("HTTP/20.1 200 OK\r\nContent-Type: a\n\r\n{\"code\":0}");
    // Declared after the server, so it is destroyed first and its connection closes before the
    // server joins its thread.
    ch::CurlHttpClient client;
    std::optional<ch::HttpResponse> got;
    client.get(server.base() + "/api/client/config", [&](const ch::HttpResponse& r) { got = r; });
    drain(client);
    // The optional tells a callback that never came from one that reported a failure.
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->failed());
    EXPECT_FALSE(got->error.empty());
}

}  // namespace
