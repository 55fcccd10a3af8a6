#include "platform/store/SaveLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace ch {

SaveLock::Taken SaveLock::take(const std::string& folder) {
    Taken t;
    const std::string path = (std::filesystem::path(folder) / kFileName).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        t.error = path + ": " + std::strerror(errno);
        return t;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        if (why == EWOULDBLOCK) {
            t.busy = true;
            char text[32] = {};
            const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            if (n > 0) t.holder = std::strtol(text, nullptr, 10);
            t.error = "another Cube Harbor is running on the save in " + folder;
        } else {
            t.error = path + ": " + std::strerror(why);
        }
        ::close(fd);
        return t;
    }
    // Who holds it, for the message the next one prints.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The lock holds all the same; only the message will lack the process id.
    }
    t.lock.reset(new SaveLock(fd));
    return t;
}

SaveLock::Holder SaveLock::heldBy(const std::string& folder) {
    Holder h;
    const std::string path = (std::filesystem::path(folder) / kFileName).string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return h;  // no file: no game has ever held it
    // A shared lock is refused only while a game holds its exclusive one.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        h.busy = errno == EWOULDBLOCK;
        char text[32] = {};
        if (h.busy && ::pread(fd, text, sizeof text - 1, 0) > 0)
            h.pid = std::strtol(text, nullptr, 10);
    }
    ::close(fd);  // lets go of the shared lock, if taken
    return h;
}

SaveLock::~SaveLock() {
    ::close(fd_);
}

}  // namespace ch
