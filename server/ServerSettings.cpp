/*
 * Finds and checks the server's settings file and works out the default data folder. One path is
 * settled first, the text is then parsed and checked key by key, and the game code is stored last,
 * so a rejected file leaves the caller's ServerSettings as it was. Failures are told through the
 * error pointer, which must not be null.
 */
#include "server/ServerSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace ch::server {
namespace {

// Every key the settings file may hold; the server reads only game_code.
constexpr const char* kKnownKeys[] = {
    "backend_url",    "game_code",      "channel",        "package_name",
    "ad_service_key", "reward_unit_id", "inter_unit_id",  "attribution_tokens",
    "support_email",  "display_name",   "paypal_country", "country",
    "need_delete",    "is_test",        "ad_test",        "ad_fill_rate"};

bool knownKey(const std::string& key) {
    for (const char* known : kKnownKeys) {
        if (key == known) return true;
    }
    return false;
}

}  // namespace

bool loadServerSettings(const std::string& settingsPath, const std::string& dataDir,
                        ServerSettings* settings, std::string* error) {
    std::string path = settingsPath;
    // Without a data folder the lookup is skipped: joining an empty folder would give plain
    // "settings.json" and pick up a file from the working directory.
    if (path.empty() && !dataDir.empty()) {
        std::error_code ec;
        auto candidate = std::filesystem::path(dataDir) / "settings.json";
        if (std::filesystem::exists(candidate, ec)) path = candidate.string();
    }
    if (path.empty()) return true;

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = fmt::format("cannot read settings file {}", path);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        *error = fmt::format("settings file {} is not a JSON object", path);
        return false;
    }
    // One unknown key rejects the whole file, so a misspelt "game_cod" is reported and does not
    // silently leave the default code in force.
    for (const auto& [key, value] : doc.items()) {
        if (!knownKey(key)) {
            *error = fmt::format("settings file {}: unknown key \"{}\"", path, key);
            return false;
        }
    }
    if (doc.contains("game_code")) {
        const auto& code = doc["game_code"];
        if (!code.is_string() || code.get<std::string>().empty()) {
            *error = fmt::format("settings file {}: \"game_code\" must be a non-empty text", path);
            return false;
        }
        settings->gameCode = code.get<std::string>();
    }
    return true;
}

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A variable set to an empty text counts as unset, so the result is not built on an empty
    // base.
    if (xdg && *xdg) return (std::filesystem::path(xdg) / "cubeharbor").string();
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return (std::filesystem::path(home) / ".local" / "share" / "cubeharbor").string();
    }
    return {};
}

}  // namespace ch::server
