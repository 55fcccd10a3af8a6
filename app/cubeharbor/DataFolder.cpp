/*
 * Settles where a program's files live and makes the folder. A given folder wins, then
 * XDG_DATA_HOME, then HOME, with empty variables treated as unset.
 */
#include "app/cubeharbor/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::optional<ProgramData> openProgramData(const std::string& dataDir,
                                           const std::string& settingsPath, std::string& error) {
    fs::path folder;
    if (!dataDir.empty()) {
        folder = dataDir;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        folder = fs::path(xdg) / "cubeharbor";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folder = fs::path(home) / ".local/share/cubeharbor";
    } else {
        error = "no data folder: set --data-dir, XDG_DATA_HOME or HOME";
        return std::nullopt;
    }
    std::error_code ec;
    // A folder that already exists is no error here, and the error code form reports failure
    // without throwing.
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        error = "the data folder " + folder.string() + " cannot be made: " + ec.message();
        return std::nullopt;
    }
    ProgramData data;
    data.folder = folder.string();
    data.storePath = (folder / "store.sqlite").string();
    // A path given by the caller is passed on without a check, while settings.json in the folder
    // is used only if present.
    if (!settingsPath.empty()) {
        data.settingsPath = settingsPath;
    } else if (fs::exists(folder / "settings.json")) {
        data.settingsPath = (folder / "settings.json").string();
    }
    return data;
}
