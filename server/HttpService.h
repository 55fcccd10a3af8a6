// Puts a ServerCore on an event-driven HTTP listener (libmicrohttpd, epoll, a few polling
// threads): slow or idle clients cost a socket, never a thread. A request must arrive whole
// within the request time-out of its connection opening (or of the previous answer on a
// kept-alive connection), else the connection is closed. Connections are limited in total
// and per client address: one over a limit is closed at once, never left waiting. Answers go
// out at once (TCP_NODELAY); delayed answers wait without holding a thread. One access-log
// line per request on stderr. Pages of the origins in corsOrigins get the CORS headers (and
// their preflight an answer); others none.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "server/ServerCore.h"

namespace ch::server {

struct HttpOptions {
    size_t maxBodyBytes = 64 * 1024;
    int delayMs = 0;
    unsigned threads = 4;
    unsigned maxConnections = 1000;
    unsigned maxPerAddress = 200;  // 0: no limit (behind a reverse proxy)
    unsigned requestTimeoutSeconds = 5;
    // Pages from these origins may read the answers (CORS); none: no CORS headers at all.
    std::vector<std::string> corsOrigins;
};

// A bound, listening socket; closed with the object unless a service took it.
class ListenSocket {
  public:
    ListenSocket() = default;
    ~ListenSocket();
    ListenSocket(ListenSocket&& other) noexcept;
    ListenSocket& operator=(ListenSocket&& other) noexcept;

    // Listens on host:port (port 0 takes a free one). False with the reason in error; a
    // port that is taken is refused, never shared.
    bool open(const std::string& host, int port, std::string* error);
    bool isOpen() const { return fd_ >= 0; }
    int port() const { return port_; }
    bool ipv6() const { return ipv6_; }
    int release();

  private:
    int fd_ = -1;
    int port_ = 0;
    bool ipv6_ = false;
};

class HttpService {
  public:
    HttpService(ServerCore* core, HttpOptions options);
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    // Serves on background threads from a socket that already listens (connections that
    // came meanwhile wait in its queue). False with the reason in error.
    bool start(ListenSocket socket, std::string* error);
    // Listens on host:port and serves; the bound port, or -1 with the reason in error.
    int start(const std::string& host, int port, std::string* error);
    // Stops taking connections and closes the idle ones; a request already begun may
    // arrive whole within the request time-out and is answered (with "Connection: close");
    // then everything left is closed and the threads end. Delayed answers go out at once.
    void drain();
    // Sends delayed answers at once, closes every connection and ends the threads.
    void stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ch::server
