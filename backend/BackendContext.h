// Everything the back-end services are built on: settings, the HTTP client, the attribution
// service, device facts and the host bridge. The game sets one context before it creates the
// services; a null HTTP client (or an empty base address) means offline.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backend/AttributionService.h"
#include "backend/DeviceServices.h"
#include "backend/HttpClient.h"
#include "storage/Settings.h"

namespace ch {
class Engine;
}

struct BackendSettings {
    std::string backendUrl;  // scheme and host, no trailing slash; empty: offline
    std::string gameCode{kDefaultGameCode};
    std::string channel{kDefaultChannel};
    std::string packageName{kDefaultPackageName};
    std::map<std::string, std::string> attributionTokens;  // event kind name -> token
    std::vector<std::string> paypalCountry;
    std::string country;  // written to "sg_country" at first start when set
};

// The back-end part of the program settings.
BackendSettings backendSettingsFrom(const Settings& settings);

struct BackendContext {
    BackendSettings settings;
    ch::HttpClient* http = nullptr;
    ch::AttributionService* attribution = nullptr;
    ch::HostBridge* host = nullptr;
    ch::DeviceFacts device;
    // Seconds since 1970-01-01 UTC; the real clock unless a test sets it.
    std::function<int64_t()> unixTime;
    // The board's elapsed game time (CubeManager.allTime), set by the game.
    std::function<float()> allTime;

    bool online() const { return http != nullptr && !settings.backendUrl.empty(); }

    // The context the game gave this engine (see give); an offline default when it gave none.
    static const BackendContext& of(const ch::Engine& engine);
    // The engine's services read this context from now on; it must outlive the engine.
    static void give(ch::Engine& engine, BackendContext* context);
};
