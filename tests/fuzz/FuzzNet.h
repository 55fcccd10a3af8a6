// Small blocking socket helpers for the fuzz targets that talk to a real server on
// 127.0.0.1: every call gives up after a few seconds instead of hanging.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzznet {

inline void setTimeouts(int fd, int seconds) {
    timeval tv{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

inline sockaddr_in loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

// A connected socket to 127.0.0.1:port, or -1.
inline int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    setTimeouts(fd, 5);
    const sockaddr_in addr = loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Makes close() reset the connection at once: no TIME_WAIT, so a run of thousands of
// connections a second does not use up the local ports.
inline void resetOnClose(int fd) {
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

// Sends what it can (the peer may close early).
inline void sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// Reads until the peer closes, up to most bytes; timedOut is set when it did not close in
// time.
inline std::string readToEnd(int fd, size_t most, bool* timedOut) {
    std::string out;
    char buffer[16384];
    *timedOut = false;
    while (out.size() < most) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n == 0) break;
        if (n < 0) {
            *timedOut = errno == EAGAIN || errno == EWOULDBLOCK;
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

// Reads what arrives within firstMs, then for as long as more comes within idleMs each, up
// to most bytes; stops early when the peer closes.
inline std::string readForAWhile(int fd, int firstMs, int idleMs, size_t most) {
    std::string out;
    char buffer[16384];
    while (out.size() < most) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, out.empty() ? firstMs : idleMs) <= 0) break;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace fuzznet
