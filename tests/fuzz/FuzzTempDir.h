// A fresh folder for a fuzz target's files, in memory where the system has /dev/shm, removed
// with everything in it when the run ends.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline std::string fuzzTempDir(const char* name) {
    static std::vector<std::string> made;
    const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string dir = (base / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(dir.data())) std::abort();
    if (made.empty())
        std::atexit([] {
            for (const std::string& d : made) {
                std::error_code ec;
                std::filesystem::remove_all(d, ec);
            }
        });
    made.push_back(dir);
    return dir;
}
