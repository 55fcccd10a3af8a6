/*
 * Starts the server binary as a child process and collects what it prints, either for one command
 * run to its end or for a server that keeps running. Both go through spawn(), which applies the
 * environment changes in the child alone and sends stderr to a file in a temporary folder. A
 * running server announces its port on stdout, which the constructor reads through a pipe. stop(),
 * kill() and the destructor end in wait(), which reaps the child and resets pid_ and port_; after
 * that a further stop returns -1 at once, while the stderr file stays readable until the object
 * goes.
 */
#include "tests/server/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

namespace ch::server::testing {
namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the binary with stdout to outFd and stderr to the file errPath.
pid_t spawn(const std::vector<std::string>& args, int outFd, const std::string& errPath,
            const EnvChanges& env) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const auto& [name, value] : env) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(outFd, STDOUT_FILENO);
    if (errFd >= 0) dup2(errFd, STDERR_FILENO);
    std::vector<char*> argv;
    std::string binary = CH_SERVER_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (auto& arg : copy) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers that the fork
    // copied from the test process.
    _exit(127);
}

int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TempDir::TempDir() {
    static std::atomic<int> counter = 0;
    // The process id keeps parallel test runs apart and the counter keeps objects within one run
    // apart, as in "-4711-0" and "-4711-1".
    path_ =
        std::filesystem::temp_directory_path() /
        ("cubeharbor-server-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code the removal reports failure instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

CommandResult runServerCommand(const std::vector<std::string>& args, const EnvChanges& env) {
    TempDir dir;
    std::string outPath = dir.file("out.txt");
    int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = spawn(args, outFd, dir.file("err.txt"), env);
    close(outFd);
    CommandResult result;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid) result.exitCode = exitCodeOf(status);
    result.out = readAll(outPath);
    result.err = readAll(dir.file("err.txt"));
    return result;
}

ServerProcess::ServerProcess(const std::vector<std::string>& args, const EnvChanges& env,
                             bool listenFlag) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::vector<std::string> all;
    if (listenFlag) all = {"--listen", "127.0.0.1:0"};
    all.insert(all.end(), args.begin(), args.end());
    pid_ = spawn(all, fds[1], logDir_.file("err.txt"), env);
    // The parent must drop its own write end, or read() below would never see end of output when
    // the child exits.
    close(fds[1]);

    // Read up to the first line break; give up after a generous wait or at end of output.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        // Each poll waits at most 100 ms, so the deadline is checked even while the server is
        // silent.
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) == 0) port_ = std::atoi(line.c_str() + prefix.size());
}

ServerProcess::~ServerProcess() {
    stop();
}

int ServerProcess::stop() {
    return stopWith(SIGTERM);
}

void ServerProcess::kill() {
    stopWith(SIGKILL);
}

void ServerProcess::terminate() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
}

int ServerProcess::stopWith(int signal) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    return wait();
}

int ServerProcess::wait() {
    if (pid_ <= 0) return -1;
    // A server that does not stop is a failure of the test, not a hang of the whole run.
    int status = 0, code = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (true) {
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            code = exitCodeOf(status);
            break;
        }
        if (done < 0) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            // Blocks until the killed child is reaped; code stays -1.
            waitpid(pid_, &status, 0);
            break;
        }
        usleep(2000);
    }
    pid_ = -1;
    port_ = 0;
    return code;
}

std::string ServerProcess::errText() const {
    return readAll(logDir_.file("err.txt"));
}

}  // namespace ch::server::testing
