// The seven-day check-in's rules over the stored keys: whether the pop-up opens at an app
// start, which day is claimed today, and a claim stored whole at once.
#pragma once
#include <vector>

#include "engine/Calendar.h"

class SaveDataManger;

namespace checkin {

inline constexpr int kDays = 7;

// Run once at every app start: stamps the day where the rules say so and answers whether the
// pop-up opens. A missed day restarts the week at day 1.
bool openAtStart(const SaveDataManger& save, const ch::DateTime& now, bool guideFinished);
// The day (0..6) to claim now; a week fully claimed starts again at day 1.
int today(const SaveDataManger& save, const ch::DateTime& now);
// Days of this week already claimed (0..7).
int claimedDays(const SaveDataManger& save);
// The claim of `day` (0..6) is stored: the next day is due from tomorrow.
void storeClaim(const SaveDataManger& save, int day, const ch::DateTime& now);
// The coins r gold flies as: min(r, 5) coins of r / k, the last one carrying the rest.
std::vector<int> coins(int r);

}  // namespace checkin
