// Where a program keeps its data: the data folder (--data-dir, else the XDG data folder)
// and the save store's file in it.
#pragma once
#include <optional>
#include <string>

struct ProgramData {
    std::string folder;
    std::string storePath;
    std::string settingsPath;  // empty: the built-in defaults
};

// Makes the folder when missing; none (with the reason) when it cannot be made.
std::optional<ProgramData> openProgramData(const std::string& dataDir,
                                           const std::string& settingsPath, std::string& error);
