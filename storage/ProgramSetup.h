// What every program does first with its --data-dir and --settings values: find (and make)
// the data folder, choose and read the settings, and name the store and log files. Files
// an older version kept in the data folder (settings.json, the log) are moved to their
// XDG folders once.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "storage/Settings.h"

struct ProgramSetup {
    std::string dataFolder;
    std::string storePath;
    std::string settingsPath;  // the file read; empty when the defaults are used
    std::string logPath;       // the game's log (its folder is made by prepareLog)
    Settings settings;
    std::vector<std::string> notes;  // what was moved from an old place, for the log
};

// Settings: the --settings file when given (it must exist), else settings.json in the
// settings folder (the data folder with --data-dir, else $XDG_CONFIG_HOME/cubeharbor) when
// present, else the defaults. One in the data folder, where older versions kept it, is
// moved to the settings folder (read where it is when it cannot be moved). No setup, and a
// message, when anything fails. The data folder is made when missing, unless makeFolder is
// false (a program that only reads creates and moves nothing).
std::optional<ProgramSetup> setUpProgram(const std::string& dataDir,
                                         const std::string& settingsFile, std::string& error,
                                         bool makeFolder = true);

// Makes the log's folder and moves a log an older version kept in the data folder (with its
// older half) there, unless a log is there already. False, and why, when the folder cannot
// be made.
bool prepareLog(ProgramSetup& setup, std::string& error);
