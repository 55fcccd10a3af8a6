#include "app/sim/Workers.h"

#include <fmt/format.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#ifdef __EMSCRIPTEN__
// node has no fork: one task after another in this process, each on state of its own (every
// game builds its own engine and store), so the answers are those of the children.

int availableCores() {
    return 1;
}

std::vector<TaskOutcome> runInChildren(int count, int /*jobs*/,
                                       const std::function<std::string(int)>& task,
                                       const std::function<void(int)>& onDone,
                                       const std::function<bool()>& stop) {
    std::vector<TaskOutcome> outcomes(static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        if (stop && stop()) {
            outcomes[static_cast<size_t>(i)].stopped = true;
            continue;
        }
        outcomes[static_cast<size_t>(i)].answer = task(i);
        if (onDone) onDone(i + 1);
    }
    return outcomes;
}

#else

namespace {

struct Child {
    int task = 0;
    pid_t pid = -1;
    std::string text;
};

void writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string describeStatus(int status) {
    if (WIFSIGNALED(status)) return fmt::format("killed by signal {}", WTERMSIG(status));
    if (WIFEXITED(status)) return fmt::format("exited with code {}", WEXITSTATUS(status));
    return "ended abnormally";
}

}  // namespace

int availableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

std::vector<TaskOutcome> runInChildren(int count, int jobs,
                                       const std::function<std::string(int)>& task,
                                       const std::function<void(int)>& onDone,
                                       const std::function<bool()>& stop) {
    std::vector<TaskOutcome> outcomes(static_cast<size_t>(std::max(0, count)));
    std::map<int, Child> running;  // by the read end of its pipe
    int next = 0, done = 0;
    jobs = std::max(1, jobs);
    auto finish = [&](int task, TaskOutcome outcome) {
        outcomes[static_cast<size_t>(task)] = std::move(outcome);
        ++done;
        if (onDone) onDone(done);
    };
    while (done < count) {
        if (stop && stop()) {
            // The games still running are not waited for: they are ended and left out.
            for (auto& [fd, child] : running) {
                ::kill(child.pid, SIGKILL);
                ::close(fd);
                while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
                }
                outcomes[static_cast<size_t>(child.task)].stopped = true;
            }
            running.clear();
            for (; next < count; ++next) outcomes[static_cast<size_t>(next)].stopped = true;
            // A stop sent to the whole process group ended some children first: not crashes.
            for (TaskOutcome& o : outcomes)
                if (o.signal == SIGTERM || o.signal == SIGINT) o.stopped = true;
            break;
        }
        while (static_cast<int>(running.size()) < jobs && next < count) {
            int fds[2];
            if (::pipe(fds) != 0) break;
            const pid_t pid = ::fork();
            if (pid == 0) {
                // The parent decides when a run stops and writes what was played; a terminal's
                // Ctrl-C reaches the whole group, so the child leaves the signal to it.
                ::signal(SIGINT, SIG_IGN);
                ::signal(SIGTERM, SIG_DFL);
                ::close(fds[0]);
                writeAll(fds[1], task(next));
                ::close(fds[1]);
                ::_exit(0);  // no destructors or stdio flushes of the parent's state
            }
            ::close(fds[1]);
            if (pid < 0) {
                ::close(fds[0]);
                break;
            }
            running[fds[0]] = Child{next, pid, {}};
            ++next;
        }
        if (running.empty()) {
            // Not even one child could start: say so for the task instead of waiting for ever.
            finish(next++, {std::nullopt, fmt::format("no process: {}", std::strerror(errno))});
            continue;
        }
        std::vector<pollfd> polls;
        for (const auto& [fd, child] : running) polls.push_back({fd, POLLIN, 0});
        constexpr int kStopCheckMs = 200;
        const int ready = ::poll(polls.data(), polls.size(), stop ? kStopCheckMs : -1);
        if (ready < 0 && errno == EINTR) continue;
        for (const pollfd& p : polls) {
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Child& child = running[p.fd];
            char buf[65536];
            const ssize_t n = ::read(p.fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                child.text.append(buf, static_cast<size_t>(n));
                continue;
            }
            ::close(p.fd);
            int status = 0;
            while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
            }
            TaskOutcome outcome;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                outcome.answer = std::move(child.text);
            } else {
                outcome.failure = describeStatus(status);
                if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
            }
            const int finished = child.task;
            running.erase(p.fd);
            finish(finished, std::move(outcome));
        }
    }
    return outcomes;
}

#endif
