// Puts a ServerCore on a real HTTP listener: body limit, optional answer delay, one log line
// per request on stderr and a clean stop from another thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "server/ServerCore.h"

namespace httplib {
class Server;
}

namespace ch::server {

class HttpService {
  public:
    HttpService(ServerCore* core, int delayMs, size_t maxBodyBytes);
    ~HttpService();

    // Binds host:port; port 0 takes a free port. Returns the bound port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); returns false when the listener failed.
    bool run();
    // Safe from any thread; a delayed answer in progress is sent at once.
    void stop();

  private:
    void delay();

    ServerCore* core_;
    int delayMs_;
    std::unique_ptr<httplib::Server> http_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
};

}  // namespace ch::server
