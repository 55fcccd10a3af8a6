#include "storage/ProgramSetup.h"

#include <filesystem>

#include "storage/DataFolder.h"

namespace fs = std::filesystem;

std::optional<ProgramSetup> setUpProgram(const std::string& dataDir,
                                         const std::string& settingsFile, std::string& error,
                                         bool makeFolder) {
    auto folder =
        makeFolder ? DataFolder::prepare(dataDir, error) : DataFolder::resolve(dataDir, error);
    if (!folder) return std::nullopt;
    ProgramSetup setup;
    setup.dataFolder = *folder;
    setup.storePath = (fs::path(*folder) / DataFolder::kStoreFile).string();
    if (!settingsFile.empty()) {
        setup.settingsPath = settingsFile;
    } else {
        fs::path inFolder = fs::path(*folder) / DataFolder::kSettingsFile;
        std::error_code ec;
        if (fs::exists(inFolder, ec)) setup.settingsPath = inFolder.string();
    }
    if (!setup.settingsPath.empty()) {
        auto settings = Settings::load(setup.settingsPath, error);
        if (!settings) return std::nullopt;
        setup.settings = std::move(*settings);
    }
    return setup;
}
