/*
 * Carries a one-line exchange over a Unix stream socket whose path both sides build from the same
 * folder. The asker sends nothing: its connection is the request, and it then waits for one line
 * of reply. The listening side has no thread of its own, so a connection sits in the socket's
 * queue until answer() is next called, which runs raise() and writes the outcome back.
 */
#include "app/cubeharbor/WindowRaise.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace ch {

namespace {

// The newline marks the end of a reply: the asker reads until it sees one, then compares the whole
// text.
constexpr const char kRaised[] = "raised\n";
constexpr const char kNotRaised[] = "not raised\n";

bool addressOf(const std::string& path, sockaddr_un& address, std::string& error) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // One byte must stay free for the closing zero: with Linux's 108-byte sun_path, 107 characters
    // fit and 108 are refused.
    if (path.size() >= sizeof address.sun_path) {
        error = path + ": the path is too long for a socket";
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::string socketPath(const std::string& folder) {
    return (std::filesystem::path(folder) / RaiseListener::kFileName).string();
}

}  // namespace

std::unique_ptr<RaiseListener> RaiseListener::listen(const std::string& folder,
                                                     std::string& error) {
    const std::string path = socketPath(folder);
    sockaddr_un address;
    if (!addressOf(path, address, error)) return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return nullptr;
    }
    ::unlink(path.c_str());  // left by a game that did not end cleanly
    // The mode is set before listen(), as connections are refused until then.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 4) != 0) {
        // Read errno before the cleanup calls, which may overwrite it.
        error = path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        return nullptr;
    }
    return std::unique_ptr<RaiseListener>(new RaiseListener(fd, path));
}

RaiseListener::~RaiseListener() {
    ::close(fd_);
    ::unlink(path_.c_str());
}

int RaiseListener::answer(const std::function<bool()>& raise) {
    int answered = 0;
    for (;;) {
        // The listening socket is non-blocking, so an empty queue fails here and ends the loop.
        // The accepted one does not inherit that, hence MSG_DONTWAIT on the send.
        const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (peer < 0) break;  // none waiting (or a failed accept: the asker is told nothing)
        // The socket is its owner's only; a process of another user is not let in all the same.
        ucred who{};
        socklen_t size = sizeof who;
        const bool ours =
            ::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &who, &size) == 0 && who.uid == ::geteuid();
        // For another user's process raise() is not run, yet the reply still goes out and counts
        // as answered.
        const bool raised = ours && raise();
        const char* reply = raised ? kRaised : kNotRaised;
        (void)!::send(peer, reply, std::strlen(reply), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(peer);
        ++answered;
    }
    return answered;
}

bool askToRaise(const std::string& folder, int timeoutMs, std::string& error) {
    const std::string path = socketPath(folder);
    sockaddr_un address;
    if (!addressOf(path, address, error)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = path + ": " + std::strerror(errno);  // no game listens (a headless one, say)
        ::close(fd);
        return false;
    }
    std::string reply;
    // One deadline covers all the reads: with 3000 ms given and 1200 gone, the next poll gets at
    // most 1800.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (reply.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
            error = "the running game did not answer";
            break;
        }
        char buffer[32];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            error = "the running game closed without an answer";
            break;
        }
        reply.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    // After a break the reply has no newline and matches neither text, so the error set in the
    // loop stands.
    if (reply == kRaised) return true;
    if (reply == kNotRaised) error = "the running game could not raise its window";
    return false;
}

}  // namespace ch
