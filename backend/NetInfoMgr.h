// The configuration holder, and the gate of the game's start: gets the device ids, registers
// the installation once, fetches the configuration document and applies exactly one document
// per run (the reply, else the stored copy, else the packaged default) within 3 seconds of
// the fetch. Nothing that reads the configuration runs before `ready`.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/ConfigRecords.h"
#include "engine/Random.h"
#include "storage/MonoSingleton.h"
#include "storage/Settings.h"

namespace ch {
class Engine;
class Node;
}  // namespace ch

// The tuning and switch records this engine's NetInfoMgr holds; empty records before there
// is one.
const Init& tuningOf(const ch::Engine& engine);
const ServerData& switchesOf(const ch::Engine& engine);

// Seconds since 1970-01-01 00:00:00 UTC, rounded to the nearest whole second.
int64_t unixSecondsRounded(std::chrono::system_clock::time_point when);

class NetInfoMgr : public MonoSingleton<NetInfoMgr, "NetInfoMgr"> {
  public:
    std::string GameCode{kDefaultGameCode};
    std::string Channel{kDefaultChannel};
    std::string PackageName{kDefaultPackageName};
    std::string LoginUrl;
    std::string ConfigUrl;

    ServerData NetServerData;
    Init InitData;
    std::optional<Init> InitData_us;
    std::vector<PackageData> packageList;
    std::vector<DailyBonusData> dailyBounsList;
    std::string gaid, aid;
    ch::Node* game = nullptr;  // activated when the configuration is applied
    int ready_count = 0;
    bool ready = false;
    std::vector<std::string> paypal_country;

    // Run in order when the configuration is applied (the game activates its root and
    // creates the screen canvas here).
    std::vector<std::function<void()>> onReady;

    // Where the applied document came from: "reply", "stored", "packaged", "given" or
    // "none" (nothing applied yet).
    std::string configSource = "none";
    bool registered() const;
    // The last reason a document was refused (empty when none was).
    std::string lastConfigError;

    // Host answers.
    void gaidAction(const std::string& gaid_str);
    void aidAction(const std::string& aid_str);
    void idfaSuccess(const std::string& message);
    void idfaFail(const std::string& message);

    void Login(const std::string& value1, const std::string& value2);
    void GetServerData();
    void SetData();

    // Applies a given document text when it reads; otherwise answers why not and changes
    // nothing. Replaces a document already applied.
    std::string applyDocumentText(const std::string& text);
    // Applies the packaged default at once (offline start).
    std::string applyPackagedDefault();

    static constexpr double kConfigTimeout = 3;

    void awake() override;
    void start() override;

    // The installation's random key: Unix seconds, one digit 0-9, three digits 1-9. Drawn
    // from a source of its own, seeded by the device: the game's seeded source would give
    // every installation of one seed the same digits and shift the game's draws.
    std::string makeRandomKey();

  private:
    void readPackagedLists();
    void apply(const ConfigDocument& doc, const char* source);
    void startUp();
    bool applied_ = false;
    bool started_ = false;
    ch::Random keyRandom_;
    bool keyRandomSeeded_ = false;
};
