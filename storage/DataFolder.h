// Where a program keeps the player's data: --data-dir, else $XDG_DATA_HOME/cubeharbor, else
// ~/.local/share/cubeharbor. Made when missing.
#pragma once
#include <optional>
#include <string>

namespace DataFolder {

// The folder to use for the given --data-dir value ("" when not given).
std::optional<std::string> resolve(const std::string& dataDir, std::string& error);
// resolve(), then makes the folder (and its parents) when missing.
std::optional<std::string> prepare(const std::string& dataDir, std::string& error);

inline constexpr const char* kStoreFile = "store.sqlite";
inline constexpr const char* kSettingsFile = "settings.json";

}  // namespace DataFolder
