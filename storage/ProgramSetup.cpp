/*
 * Turns the two start-up values into folders, file paths and loaded settings, then prepares the
 * log's place. setUpProgram gives no result as soon as the data folder or the settings fail.
 * prepareLog needs the dataFolder and logPath it filled in, so it runs second. Both can move a
 * file out of the data folder when the new place has none, and they add to notes for the log.
 */
#include "storage/ProgramSetup.h"

#include <filesystem>

#include "storage/DataFolder.h"

namespace fs = std::filesystem;

namespace {

// Moves from to to (a copy and a removal across file systems); false when it cannot.
bool moveFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    // Reached when the rename failed, for example across file systems. With copy_options::none the
    // copy refuses a target that exists.
    if (!fs::copy_file(from, to, fs::copy_options::none, ec)) return false;
    // A failed removal still counts as a move, because the copy is in place and callers go on with
    // that one.
    fs::remove(from, ec);
    return true;
}

bool present(const fs::path& p) {
    std::error_code ec;
    // The error_code form gives false when the check itself fails, instead of throwing.
    return fs::exists(p, ec);
}

}  // namespace

std::optional<ProgramSetup> setUpProgram(const std::string& dataDir,
                                         const std::string& settingsFile, std::string& error,
                                         bool makeFolder) {
    auto folder =
        makeFolder ? DataFolder::prepare(dataDir, error) : DataFolder::resolve(dataDir, error);
    if (!folder) return std::nullopt;
    // With a data folder but no home (only XDG_DATA_HOME set), the settings and the log stay
    // in the data folder.
    std::string unused;
    const std::string config = DataFolder::configFolder(dataDir, unused).value_or(*folder);
    const std::string state = DataFolder::stateFolder(dataDir, unused).value_or(*folder);
    ProgramSetup setup;
    setup.dataFolder = *folder;
    setup.storePath = (fs::path(*folder) / DataFolder::kStoreFile).string();
    setup.logPath = (fs::path(state) / DataFolder::kLogFile).string();
    if (!settingsFile.empty()) {
        setup.settingsPath = settingsFile;
    } else {
        const fs::path inConfig = fs::path(config) / DataFolder::kSettingsFile;
        // When config fell back to the data folder, this equals inConfig and there is nothing to
        // move.
        const fs::path old = fs::path(*folder) / DataFolder::kSettingsFile;
        if (present(inConfig)) {
            setup.settingsPath = inConfig.string();
        } else if (old != inConfig && present(old)) {
            std::string why;
            // makeFolder is tested first, so a program that only reads neither makes the folder
            // nor moves the file; it reads the old one and adds no note.
            if (makeFolder && DataFolder::make(config, why) && moveFile(old, inConfig)) {
                setup.settingsPath = inConfig.string();
                setup.notes.push_back("settings moved from " + old.string() + " to " +
                                      inConfig.string());
            } else {
                setup.settingsPath = old.string();
                if (makeFolder)
                    setup.notes.push_back("settings read from " + old.string() +
                                          ": they could not be moved to " + inConfig.string());
            }
        }
    }
    // An empty path means no file was found, and the default-constructed settings stay.
    if (!setup.settingsPath.empty()) {
        auto settings = Settings::load(setup.settingsPath, error);
        if (!settings) return std::nullopt;
        setup.settings = std::move(*settings);
    }
    return setup;
}

bool prepareLog(ProgramSetup& setup, std::string& error) {
    const fs::path log = setup.logPath;
    std::string why;
    if (!DataFolder::make(log.parent_path().string(), why)) {
        error = "the log's folder " + log.parent_path().string() + " cannot be made: " + why;
        return false;
    }
    const fs::path old = fs::path(setup.dataFolder) / DataFolder::kLogFile;
    // The check for a log in the new place must come before the move, since a rename can replace
    // an existing file.
    if (old == log || present(log) || !present(old)) return true;
    if (!moveFile(old, log)) {
        setup.notes.push_back("the log in " + old.string() + " could not be moved to " +
                              log.string());
        // Still a success: the folder exists, so logging can start there while the old log stays
        // where it was.
        return true;
    }
    const fs::path older = old.string() + ".1";
    if (present(older)) moveFile(older, log.string() + ".1");
    setup.notes.push_back("log moved from " + old.string() + " to " + log.string());
    return true;
}
