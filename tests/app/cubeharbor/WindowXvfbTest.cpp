// The game's real window on a private X server (Xvfb): another window taking the keyboard
// focus reaches the game as going to the background. Skipped where Xvfb is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// After the test library: X11's macros (None, Bool, ...) would clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None

// Starts the real game binary and a private X server as child processes, then acts as a second X
// client that moves the focus, stacks windows and reads the outcome. Each test takes the display
// number from a pipe, connects to it, finds the game's window by title and polls with a deadline,
// because the processes run at their own pace. Evidence comes from the X server's window order and
// focus, and from the log and socket in a data folder of the test's own. At the end the game is
// stopped before the X server it draws on, and the folder is removed last.
extern char** environ;
namespace fs = std::filesystem;

namespace {

// fd3: a descriptor the program gets as its 3 (-1: none).
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            int fd3 = -1) {
    // The pointers in argv and envp refer to the strings in args and all, so both must outlive the
    // spawn call.
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> all(env);
    for (char** e = environ; *e; ++e) all.emplace_back(*e);  // the first of a name wins
    // Pointers are taken only once all is complete; a later emplace_back could move the strings
    // and leave envp dangling.
    for (std::string& e : all) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The duplicate at 3 stays open across the exec, so the program can be told the fixed number 3
    // whatever descriptor the pipe got here.
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    pid_t pid = -1;
    // The plain name Xvfb is looked up on PATH, while the game's path contains a slash and is used
    // as it is. Failure comes back as the return value, and callers see -1.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Asks the process to end and blocks until it has, so callers may rely on its exit work being
// finished when this returns.
void stop(pid_t pid) {
    // A failed spawn gives -1, and kill with -1 would signal every process this user may signal; 0
    // would hit the test's own group.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// The top-level window named name, or 0.
Window findWindow(Display* d, Window under, const std::string& name) {
    // Searches depth first: the window itself, then its children from the bottom of the stack up,
    // ending at the first title that matches exactly.
    char* title = nullptr;
    if (XFetchName(d, under, &title) && title) {
        const bool same = name == title;
        // Xlib allocated the title, so it is released before either way out, match or not.
        XFree(title);
        if (same) return under;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    // A window can vanish between being listed and being asked about; a failed query counts as not
    // found here.
    if (!XQueryTree(d, under, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i) found = findWindow(d, children[i], name);
    if (children) XFree(children);
    return found;
}

// Counts matching lines, not occurrences: a line holding the text twice adds one. A file that does
// not exist yet gives 0, so a log can be polled before the game has created it.
int count(const fs::path& file, const std::string& text) {
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
    return n;
}

// Calls done about every 50 ms until it is true or the time is up. The callers' lambdas also do
// work on each call, such as storing the window found or setting the focus again.
template <class F>
bool within(double seconds, F done) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // One last try after the deadline, so a condition that came true during the final sleep still
    // counts.
    return done();
}

TEST(WindowOnXvfb, AnotherWindowTakingTheFocusSendsTheGameToTheBackground) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    // The process id keeps test processes running at the same time in separate folders; whatever
    // an earlier process with the same id left is cleared first.
    const fs::path dir = fs::temp_directory_path() / ("window_xvfb_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Xvfb picks a free display and writes its number to the pipe.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // The write end of the pipe becomes descriptor 3 in Xvfb, matching the 3 after -displayfd.
    const pid_t xvfb =
        spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1000x889x24", "-nolisten", "tcp"}, {},
              pipeFds[1]);
    ::close(pipeFds[1]);
    ASSERT_GT(xvfb, 0);
    // Reads byte by byte up to the newline, which blocks until Xvfb reports. The write end is
    // closed here first; otherwise an Xvfb that died early would never produce end of file. "99"
    // and a newline become display ":99".
    std::string number;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeFds[0]);
    // A failing ASSERT returns from the test at once, so the server is stopped before the check.
    if (number.empty()) stop(xvfb);
    ASSERT_FALSE(number.empty()) << "Xvfb names its display";
    const std::string display = ":" + number;
    Display* x = nullptr;
    within(10, [&] { return (x = XOpenDisplay(display.c_str())) != nullptr; });
    if (!x) stop(xvfb);
    ASSERT_TRUE(x) << "Xvfb on " << display;

    const fs::path data = dir / "data";
    const pid_t game =
        spawn({std::string(CH_BINARY_DIR) + "/app/cubeharbor", "--data-dir", data.string()},
              {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"});
    Window window = 0;
    // The assignment inside the condition keeps the last search result, so window is still 0 if 20
    // seconds pass without a match.
    within(20, [&] { return (window = findWindow(x, DefaultRootWindow(x), "Cube Harbor")) != 0; });
    EXPECT_NE(window, 0u) << "the game's window shows";
    const fs::path log = data / "cubeharbor.log";
    const std::string away = "the app goes to the background";
    bool paused = false;
    // Before the game is ready the background has nothing to pause: look away and back
    // until it is.
    for (int i = 0; window && i < 30 && !paused; ++i) {
        // The game must hold the focus first, or there would be nothing for it to lose. XSync
        // waits until the server has handled the request.
        XSetInputFocus(x, window, RevertToPointerRoot, CurrentTime);
        XSync(x, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // 0L stands for X11's None, whose macro is undefined at the top of the file.
        XSetInputFocus(x, 0L, RevertToPointerRoot, CurrentTime);  // no window has the focus
        XSync(x, False);
        // One round takes about 1.3 seconds at most, the 300 ms pause plus this wait, so 30 rounds
        // give a slow start some 39 seconds.
        paused = within(1, [&] { return count(log, away) > 0; });
    }
    EXPECT_TRUE(paused) << "focus elsewhere reaches the game as the background";
    XCloseDisplay(x);
    stop(game);
    stop(xvfb);
    fs::remove_all(dir);
}

// The windows on the screen, bottom to top.
std::vector<Window> stacking(Display* d) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    std::vector<Window> out;
    // The server lists children in stacking order; a failed query leaves the result empty.
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
        out.assign(children, children + n);
    if (children) XFree(children);
    return out;
}

// A later place in the list means higher on the screen: with the order game, other, the call
// above(other, game) compares 1 with 0 and is true. A window missing from the list makes the
// answer false, and only direct children of the root are listed.
bool above(Display* d, Window top, Window under) {
    const std::vector<Window> order = stacking(d);
    const auto a = std::find(order.begin(), order.end(), top);
    const auto b = std::find(order.begin(), order.end(), under);
    return a != order.end() && b != order.end() && a > b;
}

// A second start on the save brings the running game's window to the front, with the focus,
// and goes; the first plays on.
TEST(WindowOnXvfb, ASecondStartOnTheSaveRaisesTheFirstWindow) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
    const fs::path dir = fs::temp_directory_path() / ("window_raise_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t xvfb =
        spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1000x889x24", "-nolisten", "tcp"}, {},
              pipeFds[1]);
    ::close(pipeFds[1]);
    ASSERT_GT(xvfb, 0);
    std::string number;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(pipeFds[0]);
    if (number.empty()) stop(xvfb);
    ASSERT_FALSE(number.empty()) << "Xvfb names its display";
    const std::string display = ":" + number;
    Display* x = nullptr;
    within(10, [&] { return (x = XOpenDisplay(display.c_str())) != nullptr; });
    if (!x) stop(xvfb);
    ASSERT_TRUE(x) << "Xvfb on " << display;

    const fs::path data = dir / "data";
    const std::string game = std::string(CH_BINARY_DIR) + "/app/cubeharbor";
    const std::vector<std::string> env{"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"};
    const pid_t first = spawn({game, "--data-dir", data.string()}, env);
    Window window = 0;
    within(20, [&] { return (window = findWindow(x, DefaultRootWindow(x), "Cube Harbor")) != 0; });
    ASSERT_NE(window, 0u) << "the game's window shows";
    const fs::path socket = data / "cubeharbor.raise";
    struct stat info {};
    ASSERT_EQ(::stat(socket.c_str(), &info), 0) << "the game listens beside its save";
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "only its owner may ask";

    // Another program's window over the whole screen, with the focus.
    const Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1000, 889, 0, 0, 0);
    // At 0,0 with 1000 by 889 pixels it covers the whole Xvfb screen, so the game's window is
    // fully hidden.
    XMapRaised(x, other);
    XSync(x, False);
    // The focus is requested again on each try until the stacking is right; the result is ignored
    // because the ASSERT below checks it afresh.
    within(5, [&] {
        XSetInputFocus(x, other, RevertToPointerRoot, CurrentTime);
        XSync(x, False);
        return above(x, other, window);
    });
    ASSERT_TRUE(above(x, other, window));

    // The second start: its own stderr, to read its message.
    const fs::path err = dir / "second.err";
    const std::string cmd = "env DISPLAY=" + display + " SDL_AUDIODRIVER=dummy " + game +
                            " --data-dir " + data.string() + " >/dev/null 2>" + err.string();
    // system returns only when the second start has exited, so this line also requires that it
    // does not stay running.
    const int status = std::system(cmd.c_str());
    std::ifstream in(err);
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said.str();
    EXPECT_NE(said.str().find("is already running on the save in " + data.string()),
              std::string::npos)
        << said.str();
    EXPECT_NE(said.str().find("its window is brought to the front"), std::string::npos)
        << said.str();
    // Polled, since raising the window is the first process's work and may show on the server a
    // little later.
    EXPECT_TRUE(within(5, [&] { return above(x, window, other); }))
        << "the game's window is on top";
    Window focus = 0;
    int revert = 0;
    EXPECT_TRUE(within(5, [&] {
        XGetInputFocus(x, &focus, &revert);
        return focus == window;
    })) << "and has the keyboard";
    // Exactly one such line: a single second start must lead to a single raise.
    EXPECT_EQ(count(data / "cubeharbor.log", "asked for the window: brought to the front"), 1);
    // Signal 0 delivers nothing and only asks whether the process exists.
    EXPECT_EQ(::kill(first, 0), 0) << "the first plays on";

    XDestroyWindow(x, other);
    XCloseDisplay(x);
    stop(first);
    // Valid only after stop has waited for the game's exit, as the socket is removed while the
    // game ends.
    EXPECT_FALSE(fs::exists(socket)) << "a game that ends takes its socket away";
    stop(xvfb);
    fs::remove_all(dir);
}

}  // namespace
