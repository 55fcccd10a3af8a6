// The game's command line as a shell user meets it: --version, and a command line that does
// not read exits 2 with a message that names the program, before anything is made.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Starts the built game through the shell with various arguments and checks the exit code and both
// output streams. One helper builds the command, collects standard output through a pipe and
// standard error through a file in the test's folder, and returns both with the code, which stays
// -1 if no normal exit was seen. The single test asks for the version, then goes through a table
// of argument strings that have to be refused. Each refused run also names a data folder that does
// not exist yet, so its absence afterwards shows that nothing was created there.
struct Ran {
    int code = -1;
    std::string out, err;
};

Ran game(const std::string& args, const fs::path& dir) {
    const fs::path err = dir / "stderr.txt";
    const std::string cmd = std::string(CH_BINARY_DIR) + "/app/cubeharbor " + args + " 2>" +
                            err.string() + " </dev/null";
    Ran r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::ostringstream text;
    text << in.rdbuf();
    r.err = text.str();
    return r;
}

TEST(CommandLine, VersionAndOptionsThatDoNotReadExitTwoNamingTheProgram) {
    const fs::path dir = fs::temp_directory_path() / ("chcmdline-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Ran v = game("--version", dir);
    EXPECT_EQ(v.code, 0) << v.err;
    EXPECT_EQ(v.out, "cubeharbor " CH_APP_VERSION "\n");
    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--no-such-option", "not expected: --no-such-option"},
        {"--seed -1", "\"-1\" is not a seed"},
        {"--seed abc", "\"abc\" is not a seed"},
        {"--seed 18446744073709551616", "is not a seed"},
        {"--frames -3", "\"-3\" is not a count of frames"},
        {"--frames 1e3", "\"1e3\" is not a count of frames"},
        {"--bot nobody", "--bot"},
        {"--headless --script /no/such/script.txt", "--script"},
    };
    for (const Case& c : cases) {
        const Ran r = game(std::string(c.args) + " --data-dir " + (dir / "data").string(), dir);
        EXPECT_EQ(r.code, 2) << c.args << ": " << r.err;
        // With position 0, rfind matches only at the very start, so the message has to begin with
        // the program's name.
        EXPECT_EQ(r.err.rfind("cubeharbor: ", 0), 0u) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_FALSE(fs::exists(dir / "data")) << c.args;
    }
    fs::remove_all(dir);
}

}  // namespace
