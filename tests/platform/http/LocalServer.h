// A small HTTP server on 127.0.0.1 run on its own thread for the length of a test.
#pragma once
#include <httplib.h>

#include <chrono>
#include <thread>

class LocalServer {
  public:
    LocalServer() = default;
    ~LocalServer() { stop(); }
    httplib::Server& http() { return server_; }
    // Binds a free port and serves until stop().
    int start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port_;
    }
    void stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};
