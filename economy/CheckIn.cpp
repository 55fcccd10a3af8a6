/*
 * Runs the check-in week on two stored values, the stamp of the last check-in and the count of
 * claimed days. openAtStart compares the stamp with now and may restart the week, today turns the
 * count into the day to claim, and storeClaim moves both on.
 */
#include "economy/CheckIn.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "storage/Config.h"
#include "storage/DateText.h"
#include "storage/GetSystemData.h"
#include "storage/SaveDataManger.h"

namespace checkin {

bool openAtStart(const SaveDataManger& save, const ch::DateTime& now, bool guideFinished) {
    const std::string last = save.GetString(Config::Sg_last_checkin);
    const std::optional<int> days =
        last.empty() ? std::nullopt : GetSystemData::DayDateDiff(last, now);
    if (!guideFinished || !days) {
        // A stamp that does not read counts as none: the week so far is kept.
        if (!last.empty() && !days)
            ch::Log::write(ch::LogLevel::Warning,
                           "check-in: the stored last check-in \"" + last + "\" does not read");
        save.SetString(Config::Sg_last_checkin, DateText::general(now));
        return false;
    }
    if (*days == 0) return false;
    // With exactly one day passed the stamp stays as it is, so later starts that day open the
    // pop-up again until storeClaim renews it.
    if (*days > 1) {
        save.SetString(Config::Sg_last_checkin, DateText::general(now));
        save.SetInt(Config::Sg_checkin_count, 0);
    }
    return true;
}

int claimedDays(const SaveDataManger& save) {
    return std::clamp(save.GetInt(Config::Sg_checkin_count), 0, kDays);
}

int today(const SaveDataManger& save, const ch::DateTime& now) {
    const int c = claimedDays(save);
    if (c < kDays) return c;
    // Asking after the seventh claim writes the new week's zero count here; the next call reads it
    // and writes nothing.
    save.SetString(Config::Sg_last_checkin, DateText::general(now));
    save.SetInt(Config::Sg_checkin_count, 0);
    return 0;
}

void storeClaim(const SaveDataManger& save, int day, const ch::DateTime& now) {
    save.SetInt(Config::Sg_checkin_count, std::clamp(day + 1, 1, kDays));
    save.SetString(Config::Sg_last_checkin, DateText::general(now));
}

std::vector<int> coins(int r) {
    const int k = std::min(r, 5);
    if (k <= 0) return {};
    std::vector<int> shares(static_cast<size_t>(k), r / k);
    // 13 flies as four coins of 2 and a last of 5; 3 flies as three coins of 1.
    shares.back() = r - (r / k) * (k - 1);
    return shares;
}

}  // namespace checkin
