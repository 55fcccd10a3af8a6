// Arbitrary bytes as the whole answer (status line, headers, body) a server gives the game's
// HTTP client, the real one, over a socket on 127.0.0.1; the first byte picks a GET or a
// form POST. No crash, no hang: the request finishes exactly once, within a few seconds; a
// reply is never larger than the client's limit; a failed one says why. The body then goes
// to the game's readers of the login and configuration replies.
#include <poll.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzNet.h"
#include "backend/ConfigRecords.h"
#include "platform/http/CurlHttpClient.h"

namespace {

// A server that answers every connection with the bytes it was given, once the request
// has arrived whole.
class RawServer {
  public:
    RawServer() {
        listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr = fuzznet::loopback(0);
        if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(listenFd_, 16) != 0)
            std::abort();
        socklen_t length = sizeof addr;
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &length);
        port_ = ntohs(addr.sin_port);
        std::thread([this] { serve(); }).detach();
    }
    int port() const { return port_; }
    void answer(std::string bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        reply_ = std::move(bytes);
    }

  private:
    void serve() {
        for (;;) {
            const int fd = accept(listenFd_, nullptr, nullptr);
            if (fd < 0) continue;
            fuzznet::setTimeouts(fd, 2);
            readRequest(fd);
            std::string reply;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                reply = reply_;
            }
            fuzznet::sendAll(fd, reply);
            shutdown(fd, SHUT_WR);
            bool timedOut = false;
            fuzznet::readToEnd(fd, 1 << 16, &timedOut);
            close(fd);
        }
    }
    // The head, then as many body bytes as it announces.
    static void readRequest(int fd) {
        std::string request;
        char buffer[4096];
        size_t head = std::string::npos;
        size_t want = 0;
        while (true) {
            if (head != std::string::npos && request.size() >= head + 4 + want) return;
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<size_t>(n));
            if (head == std::string::npos &&
                (head = request.find("\r\n\r\n")) != std::string::npos) {
                const size_t length = request.find("Content-Length: ");
                if (length != std::string::npos && length < head)
                    want = std::strtoul(request.c_str() + length + 16, nullptr, 10);
            }
        }
    }
    int listenFd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string reply_;
};

RawServer& rawServer() {
    static RawServer* server = new RawServer;
    return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static ch::CurlHttpClient* client = new ch::CurlHttpClient;
    RawServer& server = rawServer();
    server.answer(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    int calls = 0;
    ch::HttpResponse response;
    auto done = [&](const ch::HttpResponse& r) {
        ++calls;
        response = r;
    };
    if (data[0] & 1)
        client->postForm(base + "/api/client/log",
                         {{"gameCode", "21007"}, {"userId", "100001"}, {"operateId", "1100"}},
                         done);
    else
        client->get(base + "/api/client/config?gameCode=21007&channel=GooglePlay", done);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (calls == 0) {
        if (std::chrono::steady_clock::now() > deadline) std::abort();  // never finished
        client->poll();
        if (calls == 0) poll(nullptr, 0, 1);
    }
    client->poll();
    if (calls != 1 || client->inFlight() != 0) std::abort();
    if (response.body.size() > ch::kMaxReplyBytes) std::abort();
    if (response.failed() && response.status == 0 && response.error.empty()) std::abort();
    if (!response.failed()) {
        (void)readServerUserData(response.body);
        (void)readConfigDocument(response.body);
    }
    return 0;
}
