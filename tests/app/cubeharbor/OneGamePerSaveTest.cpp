// One game per save: a second `cubeharbor` on a data folder in use says so and stops before
// touching the save; once the first has gone, however it went, the next one starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;
namespace fs = std::filesystem;

namespace {

const std::string kGame = std::string(CH_BINARY_DIR) + "/app/cubeharbor";

struct Finished {
    int code = -1;
    std::string err;
};

Finished runToEnd(const std::string& args, const fs::path& errFile,
                  const std::string& before = "") {
    const std::string cmd = before + kGame + " " + args + " >/dev/null 2>" + errFile.string();
    const int status = std::system(cmd.c_str());
    Finished r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    std::ostringstream text;
    text << in.rdbuf();
    r.err = text.str();
    return r;
}

// A game that runs until it is stopped, on the data folder.
pid_t startGame(const fs::path& data) {
    const std::string dir = data.string();
    const char* argv[] = {kGame.c_str(), "--headless", "--data-dir", dir.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, kGame.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The lock file names the process that holds it once the game has taken it.
bool holds(const fs::path& data, pid_t pid) {
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(data / "cubeharbor.lock");
        long named = 0;
        if (in >> named && named == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(OneGamePerSave, ASecondGameOnTheSaveSaysSoAndTheNextStartsOnceTheFirstIsGone) {
    const fs::path dir = fs::temp_directory_path() / ("one_game_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path data = dir / "data";

    const pid_t first = startGame(data);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(holds(data, first)) << "the first game takes the save";
    const Finished second =
        runToEnd("--headless --frames 1 --data-dir " + data.string(), dir / "err");
    EXPECT_EQ(second.code, 1);
    EXPECT_NE(second.err.find("another Cube Harbor is running on the save in " + data.string()),
              std::string::npos)
        << second.err;
    EXPECT_NE(second.err.find("process " + std::to_string(first)), std::string::npos) << second.err;
    EXPECT_TRUE(
        runToEnd("--headless --frames 1 --data-dir " + (dir / "other").string(), dir / "err")
            .code == 0)
        << "another save is another game";

    // Killed outright: the system lets go of the lock, nothing stale is left.
    ::kill(first, SIGKILL);
    int status = 0;
    ::waitpid(first, &status, 0);
    const Finished next =
        runToEnd("--headless --frames 1 --data-dir " + data.string(), dir / "err");
    EXPECT_EQ(next.code, 0) << next.err;
    fs::remove_all(dir);
}

// A window start asks the running game to raise its window; one that cannot (a headless game,
// or one that does not answer) still says another is running and exits 1, without waiting on.
TEST(OneGamePerSave, AWindowStartThatCannotRaiseTheRunningGameSaysSoAndExitsOne) {
    const fs::path dir = fs::temp_directory_path() / ("one_raise_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path data = dir / "data";
    const pid_t first = startGame(data);  // headless: it has no window to raise
    ASSERT_GT(first, 0);
    ASSERT_TRUE(holds(data, first));
    for (const bool hung : {false, true}) {
        // A socket that takes the request and never answers, as a hung game would.
        int deaf = -1;
        if (hung) {
            deaf = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = (data / "cubeharbor.raise").string();
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
            ASSERT_EQ(::bind(deaf, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ASSERT_EQ(::listen(deaf, 4), 0);
        }
        // No display: the message box cannot show either, so nothing waits for a click.
        const Finished second = runToEnd("--data-dir " + data.string(), dir / "err",
                                         "env -u DISPLAY -u WAYLAND_DISPLAY ");
        EXPECT_EQ(second.code, 1) << second.err;
        EXPECT_NE(second.err.find("another Cube Harbor is running on the save in " + data.string()),
                  std::string::npos)
            << second.err;
        if (deaf >= 0) {
            ::close(deaf);
            fs::remove(data / "cubeharbor.raise");
        }
    }
    ::kill(first, SIGTERM);
    ::waitpid(first, nullptr, 0);
    fs::remove_all(dir);
}

}  // namespace
