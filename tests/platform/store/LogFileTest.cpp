// The programs' log file: everything in the file, warnings (or all, verbose) on the terminal,
// and never more than two files of the size limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "TempDir.h"
#include "platform/log/LogFile.h"

namespace {

// Writes through the global ch::Log calls while a ch::LogFile is alive, then reads the files back
// from disk once its block has ended. The object receives the lines simply by existing, so the
// inner blocks decide what lands in the file. A callback handed to it stands in for the terminal.
// Small size limits force rotation, after which older lines sit under the same path with .1 added.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LogFile, TheFileKeepsEveryLineTheTerminalTheWarnings) {
    TempDir dir;
    for (bool verbose : {false, true}) {
        const std::string path = dir.file(verbose ? "v.log" : "q.log");
        std::vector<std::string> terminal;
        {
            ch::LogFile log(path, verbose,
                            [&](std::string_view line) { terminal.emplace_back(line); });
            ch::Log::write("url:http://127.0.0.1:1/api/client/config?gameCode=21007");
            ch::Log::write("失败");
            ch::Log::warn("save store: saving fails");
        }
        // The LogFile has been destroyed by now, so a line written here must no longer find its
        // way to the file.
        ch::Log::write("after: not in the file");
        const std::string file = readAll(path);
        EXPECT_NE(file.find(" I url:http://127.0.0.1:1/api"), std::string::npos) << file;
        EXPECT_NE(file.find(" I 失败\n"), std::string::npos) << file;
        EXPECT_NE(file.find(" W save store: saving fails\n"), std::string::npos) << file;
        EXPECT_EQ(file.find("after"), std::string::npos);
        if (verbose)
            EXPECT_EQ(terminal.size(), 3u);
        else
            EXPECT_EQ(terminal, (std::vector<std::string>{"save store: saving fails"}));
    }
}

TEST(LogFile, RotationKeepsTwoFilesWithinTheLimit) {
    TempDir dir;
    const std::string path = dir.file("cubeharbor.log");
    constexpr size_t kLimit = 4096;
    {
        ch::LogFile log(
            path, false, [](std::string_view) {}, kLimit);
        for (int i = 0; i < 1000; ++i)
            ch::Log::write(fmt::format("line {} {}", i, std::string(50, 'x')));
    }
    EXPECT_LE(std::filesystem::file_size(path), kLimit);
    EXPECT_LE(std::filesystem::file_size(path + ".1"), kLimit);
    // More than 2048 bytes here shows that a file is not rotated while it is still half empty.
    EXPECT_GT(std::filesystem::file_size(path + ".1"), kLimit / 2);
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    EXPECT_NE(readAll(path).find("line 999 "), std::string::npos);
    // A later run appends to the file it finds.
    {
        ch::LogFile log(
            path, false, [](std::string_view) {}, kLimit);
        ch::Log::write("next run");
    }
    EXPECT_NE(readAll(path).find("line 999 "), std::string::npos);
    EXPECT_NE(readAll(path).find("next run"), std::string::npos);
}

}  // namespace

TEST(LogFile, OnlyItsOwnerMayReadIt) {
    TempDir dir;
    const std::string path = dir.file("private.log");
    {
        ch::LogFile log(
            path, false, [](std::string_view) {}, 64);
        // Each message is 37 bytes, so two of them (74) exceed the limit of 64 and both files
        // exist by the end, each needing mode 0600.
        for (int i = 0; i < 10; ++i) ch::Log::write("a line long enough to rotate the file");
    }
    for (const std::string& p : {path, path + ".1"})
        EXPECT_EQ(std::filesystem::status(p).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << p;
}
