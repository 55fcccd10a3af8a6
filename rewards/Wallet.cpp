#include "rewards/Wallet.h"

#include <fmt/format.h>

#include <iterator>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

int StoredWallet::cash() {
    return SaveDataManger::of(engine_).GetInt(Config::cash_number);
}

bool StoredWallet::take(int amount, const std::string& reason) {
    const int now = cash();
    if (amount < 0 || now < amount) return false;
    SaveDataManger::of(engine_).SetInt(Config::cash_number, now - amount);
    ch::Log::write(fmt::format("cash -{} ({})", amount, reason));
    return true;
}

std::vector<PayoutTier> StoredWallet::tiers() {
    std::vector<PayoutTier> out;
    for (size_t i = 0; i < std::size(kAmounts); ++i) out.push_back({kAmounts[i], kNeedMax[i]});
    return out;
}

void StoredWallet::give(int amount, const std::string& reason) {
    SaveDataManger::of(engine_).SetInt(Config::cash_number, cash() + amount);
    ch::Log::write(fmt::format("cash +{} ({})", amount, reason));
}
