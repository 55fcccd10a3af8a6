/*
 * Keeps a wait per item in the save data: start writes the current time under the item's key,
 * remaining subtracts the time passed from the catalogue's length, and text formats the result for
 * a button.
 */
#include "collections/ClaimCooldown.h"

#include <fmt/format.h>

#include "collections/RobloxShopDataManager.h"
#include "engine/Engine.h"
#include "storage/SaveDataManger.h"

namespace claimCooldown {

std::string key(int itemId) {
    return "String" + std::to_string(itemId);
}

int seconds(ch::Engine& e) {
    const RobloxShopDataManager* shop = RobloxShopDataManager::instance(e);
    if (!shop) return 0;
    try {
        // stoi throws on empty or non-numeric text, which the catch turns into 0; a negative
        // number is raised to 0.
        return std::max(0, std::stoi(shop->RobloxShopData.ChipGetAds_CD));
    } catch (...) {
        return 0;
    }
}

void start(ch::Engine& e, int itemId) {
    SaveDataManger::of(e).SetString(key(itemId), DateText::compact(e.calendar().now()));
}

std::optional<TimeSpan> remaining(ch::Engine& e, int itemId) {
    SaveDataManger save = SaveDataManger::of(e);
    const std::string stored = save.GetString(key(itemId));
    if (stored.empty()) return std::nullopt;
    const std::optional<ch::DateTime> since = DateText::parseCompact(stored);
    const int64_t passed = since ? e.calendar().now().toTicksMs() - since->toTicksMs() : 0;
    // Just the start is stored, so a changed catalogue length applies to running waits too: 3600
    // seconds with 600 passed leaves 3,000,000 ms, shown as "50m 00s".
    const int64_t left = static_cast<int64_t>(seconds(e)) * 1000 - passed;
    if (!since || left <= 0) {
        save.SetString(key(itemId), "");
        return std::nullopt;
    }
    return TimeSpan{left};
}

std::string text(const TimeSpan& left) {
    return fmt::format("{:02}m {:02}s", left.milliseconds / 60'000, left.seconds());
}

}  // namespace claimCooldown
