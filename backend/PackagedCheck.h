// The check a program makes of its packaged documents before it starts: a game whose default
// configuration or lists do not read could never become ready, so it stops at once instead.
#pragma once
#include <string>

namespace ch {

// Empty when every packaged document in the folder reads with its reader (LocationData as a
// configuration document, ShopData as item packages, DailyRewardData and each of its
// language variants as daily tasks, CashTiers as the
// withdrawal tiers, any other .json file as JSON); else what is wrong, with
// the file's path.
std::string checkPackagedResources();

}  // namespace ch
