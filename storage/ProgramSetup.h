// What every program does first with its --data-dir and --settings values: find (and make)
// the data folder, choose and read the settings, and name the store file.
#pragma once
#include <optional>
#include <string>

#include "storage/Settings.h"

struct ProgramSetup {
    std::string dataFolder;
    std::string storePath;
    std::string settingsPath;  // the file read; empty when the defaults are used
    Settings settings;
};

// Settings: the --settings file when given (it must exist), else settings.json in the data
// folder when present, else the defaults. No setup, and a message, when anything fails.
// The data folder is made when missing, unless makeFolder is false (a program that only
// reads creates nothing).
std::optional<ProgramSetup> setUpProgram(const std::string& dataDir,
                                         const std::string& settingsFile, std::string& error,
                                         bool makeFolder = true);
