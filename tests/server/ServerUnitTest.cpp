// The example systemd unit in server/: systemd itself reads it without a complaint, and its
// hardening leaves the service little exposure. Skipped where systemd-analyze is absent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/server/ServerProcess.h"

namespace ch::server::testing {
namespace {

constexpr const char* kAnalyze = "/usr/bin/systemd-analyze";

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    out += "\nexit " + std::to_string(WEXITSTATUS(pclose(pipe)));
    return out;
}

TEST(ServerUnitTest, SystemdReadsTheExampleUnitWithoutAComplaint) {
    if (::access(kAnalyze, X_OK) != 0)
        GTEST_SKIP() << "systemd-analyze is not installed: the example unit is not checked";
    std::ifstream in(CH_SOURCE_DIR "/server/cubeharbor-server.service");
    ASSERT_TRUE(in) << "server/cubeharbor-server.service is missing";
    std::ostringstream text;
    text << in.rdbuf();
    // The unit names the installed program; systemd checks that it is there, so point it at
    // the one just built.
    std::string unit = std::regex_replace(text.str(), std::regex("\nExecStart=[^ \n]+"),
                                          "\nExecStart=" CH_SERVER_BINARY);
    ASSERT_NE(unit.find("ExecStart=" CH_SERVER_BINARY), std::string::npos);
    TempDir dir;
    const std::string path = dir.file("cubeharbor-server.service");
    std::ofstream(path) << unit;

    // Unknown keys and bad values are only warnings to systemd: any output is a failure.
    EXPECT_EQ(run(std::string(kAnalyze) + " verify " + path + " 2>&1"), "\nexit 0");

    const std::string security =
        run(std::string(kAnalyze) + " security --offline=yes " + path + " 2>&1");
    std::smatch level;
    ASSERT_TRUE(std::regex_search(security, level,
                                  std::regex("Overall exposure level for [^:]+: ([0-9.]+)")))
        << security;
    // 10 is an unconfined service; systemd calls below 2 "OK".
    EXPECT_LT(std::stod(level[1]), 2.0) << security;
}

}  // namespace
}  // namespace ch::server::testing
