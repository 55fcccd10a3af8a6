// cubeharbor-sim run as a program in a folder of the test's own: its exit code and output.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

// Runs the simulator through the shell and hands back what it left behind. SetUp makes an empty
// folder, run sends both output streams to files there and reads them back, and TearDown deletes
// the folder. A second run in the same test overwrites the files of the first.
struct Result {
    int code = -1;
    std::string out, err;
};

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SimProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs running at once apart, and the test's name separates
        // tests within one.
        dir_ = fs::temp_directory_path() /
               ("app_sim_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    static std::string sim() { return std::string(CH_BINARY_DIR) + "/app/cubeharbor-sim"; }

    Result run(const std::string& args) {
        const fs::path out = dir_ / "out.txt", err = dir_ / "err.txt";
        const std::string cmd = sim() + " " + args + " >" + out.string() + " 2>" + err.string();
        const int status = std::system(cmd.c_str());
        Result r;
        // std::system returns a packed wait status, not the exit code.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    fs::path dir_;
};
