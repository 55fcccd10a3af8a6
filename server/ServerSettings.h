// What the server takes from the shared settings file (the game code) and where its data
// folder lies when none is given.
#pragma once

#include <string>

namespace ch::server {

struct ServerSettings {
    std::string gameCode = "21007";
};

// Reads settingsPath, else settings.json in dataDir when it exists, else keeps the defaults.
// An unreadable file, an unknown key or a game code that is not a text is an error.
bool loadServerSettings(const std::string& settingsPath, const std::string& dataDir,
                        ServerSettings* settings, std::string* error);

// $XDG_DATA_HOME/cubeharbor, else ~/.local/share/cubeharbor; empty when neither is known.
std::string defaultDataDir();

}  // namespace ch::server
