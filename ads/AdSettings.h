// The ad part of the program settings, as the ad gateway uses it.
#pragma once
#include <string>

struct AdSettings {
    std::string serviceKey;  // secret: never logged
    std::string rewardUnitId;
    std::string interUnitId;
    bool isTest = false;  // no interstitials; rewarded videos reward at once
};

struct Settings;
// The ad part of the program settings.
AdSettings adSettingsFrom(const Settings& settings);
