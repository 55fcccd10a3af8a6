// Runs the real cubeharbor-server for a test: a server on a free port (stopped with SIGTERM
// when the object goes), or one command such as `report` whose output is captured.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ch::server::testing {

// A fresh folder under the temp dir, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Environment changes for the program: a value sets the variable, none removes it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs the server binary with these arguments to completion.
CommandResult runServerCommand(const std::vector<std::string>& args, const EnvChanges& env = {});

class ServerProcess {
  public:
    // Starts the binary with --listen 127.0.0.1:0 (unless listenFlag is false) and the given
    // arguments, and waits for its "listening on" line. started() is false when it exited or
    // said nothing in time.
    explicit ServerProcess(const std::vector<std::string>& args, const EnvChanges& env = {},
                           bool listenFlag = true);
    ~ServerProcess();

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    // Sends SIGTERM and waits; the exit code, or -1 when it died of a signal.
    int stop();
    // Sends SIGTERM and returns at once; stop() then waits.
    void terminate();
    // Ends it with SIGKILL, as a crash would, and waits.
    void kill();
    // What the server wrote to stderr so far.
    std::string errText() const;

  private:
    int stopWith(int signal);
    int wait();

    pid_t pid_ = -1;
    int port_ = 0;
    TempDir logDir_;
};

}  // namespace ch::server::testing
