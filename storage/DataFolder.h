// Where a program keeps the player's files, as the XDG base directories say: the save store
// in $XDG_DATA_HOME/cubeharbor (~/.local/share/cubeharbor), the settings in
// $XDG_CONFIG_HOME/cubeharbor (~/.config/cubeharbor), the log in $XDG_STATE_HOME/cubeharbor
// (~/.local/state/cubeharbor). A --data-dir keeps all three in that one folder. Folders are
// made private (0700) when they are made.
#pragma once
#include <optional>
#include <string>

namespace DataFolder {

// The folder of the store for the given --data-dir value ("" when not given).
std::optional<std::string> resolve(const std::string& dataDir, std::string& error);
// resolve(), then makes the folder (and its parents) when missing.
std::optional<std::string> prepare(const std::string& dataDir, std::string& error);
// The folder of the settings file, and of the log, for the --data-dir value.
std::optional<std::string> configFolder(const std::string& dataDir, std::string& error);
std::optional<std::string> stateFolder(const std::string& dataDir, std::string& error);

// Makes folder and every missing parent with mode 0700; false, and why ("a file is in the
// way", "Permission denied"), when it cannot.
bool make(const std::string& folder, std::string& error);

inline constexpr const char* kStoreFile = "store.sqlite";
inline constexpr const char* kSettingsFile = "settings.json";
inline constexpr const char* kLogFile = "cubeharbor.log";

}  // namespace DataFolder
