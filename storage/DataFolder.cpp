#include "storage/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace DataFolder {

std::optional<std::string> resolve(const std::string& dataDir, std::string& error) {
    if (!dataDir.empty()) return dataDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return (fs::path(xdg) / "cubeharbor").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "cubeharbor").string();
    error = "no data folder: give --data-dir, or set XDG_DATA_HOME or HOME";
    return std::nullopt;
}

std::optional<std::string> prepare(const std::string& dataDir, std::string& error) {
    auto folder = resolve(dataDir, error);
    if (!folder) return std::nullopt;
    std::error_code ec;
    fs::create_directories(*folder, ec);
    if (!fs::is_directory(*folder)) {
        error = "the data folder " + *folder + " cannot be made" +
                (ec ? ": " + ec.message() : std::string(" (a file is in the way)"));
        return std::nullopt;
    }
    return folder;
}

}  // namespace DataFolder
