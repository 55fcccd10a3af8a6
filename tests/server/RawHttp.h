// Plain-socket HTTP for tests that control exactly what is sent and when: connect, send,
// read one answer, and see whether the server closed the connection.
#pragma once

#include <chrono>
#include <string>

namespace ch::server::testing {

// A connected socket to 127.0.0.1:port, or -1.
int connectTo(int port);
bool sendAll(int fd, const std::string& data);
// Reads one answer; its status, or -1 when the connection closed or nothing came in time.
// head, when given, receives the status line and headers.
int readAnswer(int fd, std::chrono::milliseconds limit = std::chrono::milliseconds(5000),
               std::string* head = nullptr);
// True when the peer has closed the connection (or reset it) within the limit.
bool closedWithin(int fd, std::chrono::milliseconds limit);

std::string postRequest(const std::string& path, const std::string& body);
std::string getRequest(const std::string& target);

}  // namespace ch::server::testing
