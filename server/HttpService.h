// Puts a ServerCore on an event-driven HTTP listener (libmicrohttpd, epoll, a few polling
// threads): slow or idle clients cost a socket, never a thread. A request must arrive whole
// within the request time-out of its connection opening (or of the previous answer on a
// kept-alive connection), else the connection is closed. Connections are limited in total
// and per client address; answers go out at once (TCP_NODELAY); delayed answers wait
// without holding a thread. One access-log line per request on stderr. Pages of the origins
// in corsOrigins get the CORS headers (and their preflight an answer); others none.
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

class HttpService {
  public:
    HttpService(ServerCore* core, HttpOptions options);
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    // Listens on host:port (port 0 takes a free one) and serves on background threads.
    // Returns the bound port, or -1 with the reason in error (a port that is taken is
    // refused, never shared).
    int start(const std::string& host, int port, std::string* error);
    // Sends delayed answers at once, closes every connection and ends the threads.
    void stop();

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ch::server
