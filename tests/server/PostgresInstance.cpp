#include "tests/server/PostgresInstance.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <libpq-fe.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace ch::server::testing {
namespace {

namespace fs = std::filesystem;

// The server binaries of Debian's package, PostgreSQL 15 first.
std::string findBinaries() {
    std::vector<fs::path> candidates = {"/usr/lib/postgresql/15/bin"};
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        candidates.push_back(entry.path() / "bin");
    }
    for (const auto& bin : candidates) {
        if (fs::exists(bin / "initdb", ec) && fs::exists(bin / "pg_ctl", ec)) return bin.string();
    }
    return {};
}

int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0) {
        port = ntohs(addr.sin_port);
    }
    close(fd);
    return port;
}

// Runs a program to its end (as the postgres user when we are root), output to logPath.
int run(std::vector<std::string> args, const std::string& logPath) {
    if (geteuid() == 0) args.insert(args.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
    pid_t pid = fork();
    if (pid == 0) {
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

PostgresInstance* PostgresInstance::shared(std::string* reason) {
    static std::unique_ptr<PostgresInstance> instance;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::unique_ptr<PostgresInstance> made(new PostgresInstance);
        if (made->start(&failure)) instance = std::move(made);
    }
    if (!instance && reason) *reason = failure;
    return instance.get();
}

bool PostgresInstance::start(std::string* reason) {
    bin_ = findBinaries();
    if (bin_.empty()) {
        *reason =
            "skip: PostgreSQL server binaries (initdb, pg_ctl) not found under "
            "/usr/lib/postgresql; scripts/install-deps installs the postgresql package";
        return false;
    }
    if (geteuid() == 0) {
        passwd* pg = getpwnam("postgres");
        if (!pg || !fs::exists("/usr/sbin/runuser")) {
            *reason = "running as root needs the postgres user and runuser";
            return false;
        }
        if (chown(dir_.path().c_str(), pg->pw_uid, pg->pw_gid) != 0) {
            *reason = "cannot hand the temporary folder to the postgres user";
            return false;
        }
    }
    const std::string data = dir_.file("data");
    const std::string log = dir_.file("setup.log");
    if (run({bin_ + "/initdb", "-D", data, "-U", "cubeharbor", "-A", "trust", "-E", "UTF8",
             "--locale=C", "--no-sync"},
            log) != 0) {
        *reason = "initdb failed:\n" + readAll(log);
        return false;
    }
    // A port found free may be taken before the server binds it: try a few.
    for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
        port_ = freePort();
        std::string options = "-p " + std::to_string(port_) + " -k " + dir_.path().string() +
                              " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200";
        running_ = run({bin_ + "/pg_ctl", "-D", data, "-l", dir_.file("server.log"), "-o", options,
                        "-w", "-t", "60", "start"},
                       log) == 0;
    }
    if (!running_) {
        *reason = "PostgreSQL would not start:\n" + readAll(log) + readAll(dir_.file("server.log"));
        return false;
    }
    watchOwner();
    return true;
}

// A test program that is killed (a time-out) runs no destructor: a small process of its own
// waits for the program's end, seen as the end of a pipe only the program writes, and then
// stops the server and removes its folder.
void PostgresInstance::watchOwner() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[1]);
        char byte;
        while (read(fds[0], &byte, 1) > 0) {
        }
        run({bin_ + "/pg_ctl", "-D", dir_.file("data"), "-m", "immediate", "-w", "stop"},
            "/dev/null");
        std::error_code ec;
        fs::remove_all(dir_.path(), ec);
        _exit(0);
    }
    close(fds[0]);
    if (pid < 0) {
        close(fds[1]);
        return;
    }
    watcher_ = pid;
    watcherPipe_ = fds[1];
}

bool PostgresInstance::restart() {
    return run({bin_ + "/pg_ctl", "-D", dir_.file("data"), "-m", "fast", "-w", "-t", "60",
                "restart"},
               dir_.file("setup.log")) == 0;
}

PostgresInstance::~PostgresInstance() {
    if (running_) {
        run({bin_ + "/pg_ctl", "-D", dir_.file("data"), "-m", "immediate", "-w", "stop"},
            dir_.file("setup.log"));
    }
    if (watcher_ > 0) {
        close(watcherPipe_);
        waitpid(watcher_, nullptr, 0);
    }
}

bool PostgresInstance::admin(const std::string& sql, std::string* error) {
    std::string url = "postgresql://cubeharbor@127.0.0.1:" + std::to_string(port_) + "/postgres";
    PGconn* conn = PQconnectdb(url.c_str());
    bool ok = false;
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* res = PQexec(conn, sql.c_str());
        ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
    }
    if (!ok && error) *error = PQerrorMessage(conn);
    PQfinish(conn);
    return ok;
}

std::string PostgresInstance::createDatabase(std::string* error) {
    std::string name = "test" + std::to_string(++databases_);
    if (!admin("CREATE DATABASE " + name, error)) return {};
    return "postgresql://cubeharbor@127.0.0.1:" + std::to_string(port_) + "/" + name;
}

bool PostgresInstance::dropDatabase(const std::string& url, std::string* error) {
    return admin("DROP DATABASE " + url.substr(url.rfind('/') + 1) + " WITH (FORCE)", error);
}

}  // namespace ch::server::testing
