/*
 * Turns the --data-dir value and the environment into a folder path, and creates that folder on
 * request. The three lookups share one helper and touch no files; prepare joins a lookup to make.
 * A failure gives no value or false with the reason in error, which success leaves unchanged.
 */
#include "storage/DataFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace DataFolder {

namespace {

// $variable/cubeharbor, else ~/home/cubeharbor; the given --data-dir wins over both.
std::optional<std::string> xdgFolder(const std::string& dataDir, const char* variable,
                                     const fs::path& home, const char* what, std::string& error) {
    if (!dataDir.empty()) return dataDir;
    // A relative value would depend on the working directory, so it counts as unset, like an empty
    // one.
    if (const char* xdg = std::getenv(variable); xdg && *xdg && fs::path(xdg).is_absolute())
        return (fs::path(xdg) / "cubeharbor").string();
    if (const char* h = std::getenv("HOME"); h && *h)
        return (fs::path(h) / home / "cubeharbor").string();
    error = std::string("no ") + what + ": give --data-dir, or set " + variable + " or HOME";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> resolve(const std::string& dataDir, std::string& error) {
    return xdgFolder(dataDir, "XDG_DATA_HOME", fs::path(".local") / "share", "data folder", error);
}

std::optional<std::string> configFolder(const std::string& dataDir, std::string& error) {
    return xdgFolder(dataDir, "XDG_CONFIG_HOME", ".config", "settings folder", error);
}

std::optional<std::string> stateFolder(const std::string& dataDir, std::string& error) {
    return xdgFolder(dataDir, "XDG_STATE_HOME", fs::path(".local") / "state", "log folder", error);
}

bool make(const std::string& folder, std::string& error) {
    std::error_code ec;
    // An existing folder keeps its mode. The error_code form reports failure without throwing.
    if (fs::is_directory(folder, ec)) return true;
    // Each missing folder from the top down, private from the start.
    fs::path built;
    // "/a/b" is built as "/", "/a", "/a/b".
    for (const fs::path& part : fs::path(folder)) {
        built /= part;
        if (fs::is_directory(built, ec)) continue;
        // EEXIST passes because another process may have just made the folder; the check after the
        // loop tells that from a file of the same name.
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
            error = std::strerror(errno);
            return false;
        }
    }
    if (!fs::is_directory(folder, ec)) {
        error = "a file is in the way";
        return false;
    }
    return true;
}

std::optional<std::string> prepare(const std::string& dataDir, std::string& error) {
    auto folder = resolve(dataDir, error);
    if (!folder) return std::nullopt;
    std::string why;
    if (!make(*folder, why)) {
        error = "the data folder " + *folder + " cannot be made: " + why;
        return std::nullopt;
    }
    return folder;
}

}  // namespace DataFolder
