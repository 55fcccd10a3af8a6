/*
 * Reads and changes the player's cash and lists the payout tiers. The cash manager is used
 * whenever there is one. Otherwise the balance is read and written directly in the save under
 * Config::cash_number, and the tiers come from the built-in tables.
 */
#include "rewards/Wallet.h"

#include <fmt/format.h>

#include <iterator>

#include "economy/CashDataManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "screens/ScreenKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

int StoredWallet::cash() {
    if (const CashDataManager* cm = CashDataManager::instance(engine_)) return cm->getCash();
    return SaveDataManger::of(engine_).GetInt(Config::cash_number);
}

bool StoredWallet::take(int amount, const std::string& reason) {
    const int now = cash();
    // A negative amount is refused because subtracting it would add cash. Spending the exact
    // balance is allowed: 500 out of 500 leaves 0.
    if (amount < 0 || now < amount) return false;
    // Through the cash manager, so the counters that show the balance follow.
    if (CashDataManager* cm = CashDataManager::instance(engine_)) {
        cm->subCash(amount, reason);
        return true;
    }
    SaveDataManger::of(engine_).SetInt(Config::cash_number, now - amount);
    ch::Log::write(fmt::format("cash -{} ({})", amount, reason));
    return true;
}

void StoredWallet::give(int amount, const std::string& reason) {
    if (CashDataManager* cm = CashDataManager::instance(engine_)) {
        cm->addCash(amount, reason);
        return;
    }
    SaveDataManger::of(engine_).SetInt(Config::cash_number, cash() + amount);
    ch::Log::write(fmt::format("cash +{} ({})", amount, reason));
}

std::vector<PayoutTier> StoredWallet::tiers() {
    std::vector<PayoutTier> out;
    if (const CashDataManager* cm = CashDataManager::instance(engine_)) {
        // The packaged tiers: in cents for the PayPal countries, whole units elsewhere.
        const CashTiers& t = cm->tiers();
        const bool paypal = screens::paypalCountry(engine_);
        const std::vector<int>& amounts = paypal ? t.NeedCashList_US : t.NeedCashList;
        const std::vector<int>& counts = paypal ? t.NeedMaxCountList_US : t.NeedMaxCountList;
        // Amounts and counts are paired by position and the shorter list ends the loop, so five
        // amounts with four counts give four tiers.
        for (size_t i = 0; i < amounts.size() && i < counts.size(); ++i)
            out.push_back({amounts[i], counts[i]});
        if (!out.empty()) return out;
    }
    // Reached without a manager or when its lists give no pair. kNeedMax is read by kAmounts'
    // index, so it needs at least as many entries.
    for (size_t i = 0; i < std::size(kAmounts); ++i) out.push_back({kAmounts[i], kNeedMax[i]});
    return out;
}
