/*
 * Keeps the player's cash balance in the save store and tells listeners the number to show after a
 * change. addCash and subCash write the store first and end in changed, so a listener already
 * reads the new balance. A flying payout is stored whole at once, while flying_ holds the part not
 * landed yet; shownCash subtracts that part and landCash shrinks it share by share. Reward sizes
 * come from the tuning document and follow the balance unless a challenge runs.
 */
#include "economy/CashDataManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "backend/ConfigRecords.h"
#include "backend/PackagedResources.h"
#include "backend/Tuning.h"
#include "economy/Ledger.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "storage/Config.h"
#include "storage/DateText.h"
#include "storage/SaveDataManger.h"

namespace {

// The tiers shipped in CashTiers.json. Programs refuse to start on a broken document, so
// these serve only a game made without its resources (some tests).
CashTiers shippedTiers() {
    const std::vector<int> amounts{500, 1000, 2000, 5000, 10000}, counts{3, 10, 20, 35, 50};
    return {amounts, counts, amounts, counts};
}

std::string Init::*baseAmount(CashOrigin origin) {
    switch (origin) {
        case CashOrigin::Block:
            return &Init::cash_block_price;
        case CashOrigin::Bouns:
            return &Init::cash_bonus_price;
        case CashOrigin::Bouns25:
            return &Init::cash_25_bonus_price;
        case CashOrigin::Package:
            return &Init::cash_package_price;
        case CashOrigin::Bubble:
            return &Init::cash_bubble_price;
        case CashOrigin::Task:
            return &Init::cash_dailyraward_price;
        case CashOrigin::cases:
            return &Init::cash_treasure_chest_price;
    }
    // An origin without a price field gives null; getRewardCashNumber then takes 0 as the base and
    // its floor pays 1.
    return nullptr;
}

}  // namespace

void CashDataManager::awake() {
    OneInstance::awake();
    tierList = shippedTiers();
    if (auto text = ch::readPackagedText("CashTiers")) {
        if (auto read = readCashTiers(*text))
            tierList = *read;
        else
            ch::Log::warn("CashTiers: " + read.error + "; the shipped tiers apply");
    }
}

void CashDataManager::onDestroy() {
    OneInstance::onDestroy();
}

int CashDataManager::getCash() const {
    return SaveDataManger::of(engine()).GetInt(Config::cash_number);
}

int CashDataManager::shownCash() const {
    int flying = 0;
    for (const auto& [id, left] : flying_) flying += left;
    return getCash() - flying;
}

uint64_t CashDataManager::addListener(Listener listener) {
    // Ids count up from 1, which leaves 0 free as the mark of a removed listener.
    listeners_.emplace_back(++nextListener_, std::move(listener));
    return nextListener_;
}

void CashDataManager::removeListener(uint64_t id) {
    // The entry stays in place with id 0, so a listener may remove itself or another during a
    // notice without shifting the indexes changed is walking.
    for (auto& [lid, fn] : listeners_)
        if (lid == id) lid = 0;
}

void CashDataManager::changed() {
    const int shown = shownCash();
    for (size_t i = 0; i < listeners_.size(); ++i)
        if (listeners_[i].first) {
            // Called through a copy: a listener that adds another can make the vector reallocate,
            // which would destroy the function while it runs.
            auto fn = listeners_[i].second;
            fn(shown);
        }
}

int CashDataManager::getRewardCashNumber(CashOrigin origin) {
    double m = 1;
    if (!challengeRunning()) {
        const int balance = getCash();
        // The first band whose max lies above the balance decides, so the order of cash_group
        // matters. A balance equal to a max goes on to a later band, and with no match m stays 1.
        for (const CashGroupItem& g : tuning::init(engine()).cash_group)
            if (tuning::toInt(g.max) > balance) {
                m = tuning::toDecimal(g.multi, 1);
                break;
            }
    }
    std::string Init::*field = baseAmount(origin);
    const int p = field ? tuning::intOf(engine(), field, 0) : 0;
    // A hair above the product so that 0.29 x 100 is 29, not the 28.99... the decimals give.
    const int b = static_cast<int>(m * p + 1e-9);
    // With a price of 100 and a multiplier of 0.29, b is 29 and the draw gives from 20 (20.3 cut)
    // to 37 (37.7 cut).
    const double f = engine().random().range(0.7, 1.3);
    const int d = static_cast<int>(f * b);
    // A reward never takes cash away, whatever sign a document's price or band has.
    return d < 1 ? 1 : d;
}

void CashDataManager::addCash(int n, std::string_view reason) {
    const int balance = getCash() + n;
    SaveDataManger::of(engine()).SetInt(Config::cash_number, balance);
    CurrentCash = balance;
    ledger::note(ledger::Currency::cash, n, reason);
    ch::Log::write(fmt::format("cash {:+} ({}): {}", n, reason.empty() ? "paid" : reason, balance));
    changed();
}

void CashDataManager::subCash(int n, std::string_view reason) {
    const int balance = getCash() - n;
    SaveDataManger::of(engine()).SetInt(Config::cash_number, balance);
    CurrentCash = balance;
    ledger::note(ledger::Currency::cash, -n, reason);
    ch::Log::write(
        fmt::format("cash {:+} ({}): {}", -n, reason.empty() ? "spent" : reason, balance));
    changed();
}

int CashDataManager::addCashFlying(int n, std::string_view reason) {
    const int id = ++nextPayout_;
    // Entered before addCash sends its notice: with 1000 stored and 300 paid, the store goes to
    // 1300 and the counters still get 1000.
    if (n > 0) flying_.emplace_back(id, n);
    addCash(n, reason);
    after(kLandWithin, [this, id] {
        for (auto& [pid, left] : flying_)
            if (pid == id && left > 0) landCash(id, left);
    });
    return id;
}

void CashDataManager::landCash(int payout, int share) {
    for (auto it = flying_.begin(); it != flying_.end(); ++it) {
        if (it->first != payout) continue;
        it->second -= std::min(share, it->second);
        // Erased before the notice, so a listener asking isFlying after the last share already
        // gets false; a later report for this id finds no entry and sends nothing.
        if (it->second <= 0) flying_.erase(it);
        changed();
        return;
    }
}

bool CashDataManager::isFlying(int payout) const {
    for (const auto& [id, left] : flying_)
        if (id == payout) return true;
    return false;
}

std::vector<int> CashDataManager::payoutSplit(int amount) {
    int k = amount / kIconShare;
    // Below 1200 the division gives at most 7. 1000 makes six shares, five of 150 and a last of
    // 250; 1200 makes seven, the last 300; 100 makes one share of 100.
    if (amount >= 1200) k = kMaxIcons;
    if (k == 0) k = 1;
    std::vector<int> shares(static_cast<size_t>(k), kIconShare);
    shares.back() = amount - (k - 1) * kIconShare;
    return shares;
}

bool CashDataManager::tierTaken(int n) const {
    return SaveDataManger::of(engine()).GetBool(Config::cash_iswithdraw + "_" + std::to_string(n));
}

int CashDataManager::getNowNeedMax() {
    const std::vector<int>& counts = tierList.NeedMaxCountList;
    // Tier n sits at index n - 1, and tier 1 is not asked about. With the shipped counts the goal
    // is 10 until tier 2 is taken, then 20, 35 and 50 as the next ones go.
    for (int n = 2; n <= 5; ++n)
        if (!tierTaken(n) && static_cast<size_t>(n - 1) < counts.size())
            return counts[static_cast<size_t>(n - 1)];
    return 500;
}

bool CashDataManager::challengeRunning() const {
    return SaveDataManger::of(engine()).GetBool(Config::challenge_stage);
}

void CashDataManager::UpDataChallenge(bool istrue, int index, const std::string& time) {
    SaveDataManger save = SaveDataManger::of(engine());
    save.SetString(Config::challenge_Time, DateText::compact(engine().calendar().now()));
    save.SetBool(Config::challenge_stage, istrue);
    save.SetInt(Config::currentChallenge_ID, index);
    save.SetString(Config::time_stamp, time);
}

void CashDataManager::ReviewChallenge() {
    SaveDataManger save = SaveDataManger::of(engine());
    save.SetString(Config::challenge_Time, "0");
    save.SetBool(Config::challenge_stage, false);
    save.SetInt(Config::currentChallenge_ID, 0);
    save.SetString(Config::time_stamp, "0");
}
