/*
 * Keeps the score, combo, gold and fragments and sends their changes as text through notify. init
 * loads a saved score and sends the first values; then addScore collects a chain's points,
 * addComboScore pays them and clearCombo ends the chain. Gold is stored before its notice, with
 * flying payouts held back from the shown number until landGold reports them. Changes to the
 * stored gold and fragments end in checkPackage, which sets the purchase markers, while
 * mergeNumberGoldReward picks the reward screen for a new number.
 */
#include "economy/GameDataManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "backend/ConfigRecords.h"
#include "backend/NetInfoMgr.h"
#include "backend/Tuning.h"
#include "economy/CaseKeyDatamanager.h"
#include "economy/Ledger.h"
#include "kinds/CubeNumbers.h"
#include "outlets/GameOutlets.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
BoardOutlet* boardOf(const ch::Engine& e) {
    return GameOutlets::of(e).board;
}

}  // namespace

void GameDataManager::awake() {
    // The two flags are only read in this method, so while one is unset its defaults are written
    // again at each awake.
    if (!SaveDataManger::of(engine()).GetBool(Config::Sg_new_user)) {
        SaveDataManger::of(engine()).SetInt(Config::Sg_gold, 150);
        SaveDataManger::of(engine()).SetInt(Config::Sg_now_max, 5);
        SaveDataManger::of(engine()).SetInt(Config::Sg_max_number, 5);
        SaveDataManger::of(engine()).SetBool(Config::bl_useskin, true);
    }
    if (!SaveDataManger::of(engine()).GetBool(Config::Sg_nofirst_frag)) {
        SaveDataManger::of(engine()).SetBool(Config::pz_unlock + "theme_1", true);
        SaveDataManger::of(engine()).SetString(Config::pz_use, "base");
        SaveDataManger::of(engine()).SetIntArray(Config::pz_have + "theme_1", {0, 3});
    }
    OneInstance::awake();
}

void GameDataManager::start() {
    // This parameter carries the configured withdraw_score, not the player's running score.
    locParams["Score"] = tuning::init(engine()).withdraw_score;
}

void GameDataManager::onDestroy() {
    OneInstance::onDestroy();
}

void GameDataManager::init() {
    score = 0;
    if (SaveDataManger::of(engine()).GetBool(Config::Sg_have_save))
        score = SaveDataManger::of(engine()).GetInt(Config::Sg_now_score);
    combo_count = 0;
    combo_score = 0;
    // 1 lies above the 0.1 limit in changeTime, so this sends the time without opening the clock
    // offer.
    changeTime(1);
    notify(DataType::SCORE, std::to_string(score));
    goldChanged();
    notify(DataType::MAXCOUNT,
           std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_now_max_count)));
}

void GameDataManager::addScore(int number) {
    SaveDataManger::of(engine()).SetInt(
        Config::Sg_allscore, SaveDataManger::of(engine()).GetInt(Config::Sg_allscore) + number);
    // The first two scores of a chain count plainly; from the third on they count double plus 0,
    // 1, 3, 6 and so on. Five scores of 5 add 5, 5, 10, 11 and 13, so the combo holds 44, apart
    // from the 25 that went into score.
    int k = ++combo_count;
    if (k < 3)
        combo_score += number;
    else
        combo_score += 2 * number + (k - 3) * (k - 2) / 2;
    score += number;
    int w = tuning::intOf(engine(), &Init::withdraw_score);
    int cash = SaveDataManger::of(engine()).GetInt(Config::cash_score);
    // With w at 1000, 790 and a score of 20 give 810; the next 20 adds only 1, as 800 has been
    // reached. 990 and 20 would pass 1000, so the count falls to 0 and starts again at 20.
    if (cash + number >= w) cash = 0;
    cash += cash < (w / 10) * 8 ? number : 1;
    SaveDataManger::of(engine()).SetInt(Config::cash_score, cash);
    notify(DataType::SCORE, std::to_string(score));
}

void GameDataManager::addComboScore() {
    // Chains of one or two are not paid. The combo fields are left as they are, so a second call
    // without clearCombo would pay the same total again.
    if (combo_count < 3) return;
    score += combo_score;
    SaveDataManger::of(engine()).SetInt(
        Config::Sg_allscore,
        SaveDataManger::of(engine()).GetInt(Config::Sg_allscore) + combo_score);
    // The combo is paid once the board is at rest, after the snapshot was written: the saved
    // game's score takes it now, or a relaunch before the next save would lose it.
    if (SaveDataManger::of(engine()).GetBool(Config::Sg_have_save))
        SaveDataManger::of(engine()).SetInt(Config::Sg_now_score, score);
    notify(DataType::SCORE, std::to_string(score));
    locParams["ComboCount"] = std::to_string(combo_count);
    locParams["ComboScore"] = std::to_string(combo_score);
    notify(DataType::COMBO, fmt::format("Combo {}\n{}", combo_count, combo_score));
    GameOutlets::of(engine()).sound->playGameSound(AudioClipName::Puzzle_Combo);
}

void GameDataManager::clearCombo() {
    combo_count = 0;
    combo_score = 0;
}

void GameDataManager::changeTime(float amount) {
    BoardOutlet* b = boardOf(engine());
    if (b && !SaveDataManger::of(engine()).GetBool(Config::Sg_clock) && amount <= 0.1f &&
        b->clockOfferFits()) {
        // The offer opens over a paused game.
        b->timePause();
        GameOutlets::of(engine()).guide->showClockSkillPanel();
    }
    notify(DataType::TIME, fmt::format("{}", amount));
}

void GameDataManager::addGold(int n, std::string_view reason) {
    GameOutlets::of(engine()).sound->playGoldSound();
    int gold = SaveDataManger::of(engine()).GetInt(Config::Sg_gold) + n;
    SaveDataManger::of(engine()).SetInt(Config::Sg_gold, gold);
    ledger::note(ledger::Currency::gold, n, reason);
    goldChanged();
    checkPackage();
}

void GameDataManager::subGold(int n, std::string_view reason) {
    // No floor is applied: the caller has to make sure that n gold is there, or the store goes
    // below zero.
    int gold = SaveDataManger::of(engine()).GetInt(Config::Sg_gold) - n;
    SaveDataManger::of(engine()).SetInt(Config::Sg_gold, gold);
    ledger::note(ledger::Currency::gold, -n, reason);
    goldChanged();
    checkPackage();
}

int GameDataManager::addGoldFlying(int n, std::string_view reason) {
    const int id = ++nextPayout_;
    // Zero or less stores nothing and starts no flight; landGold finds no entry for the id
    // answered here.
    if (n <= 0) return id;
    // Entered before goldChanged: 200 stored and 50 paid give 250 in the store and 200 on the
    // counters. checkPackage goes by the store, so a marker can show before the coins land.
    flyingGold_.emplace_back(id, n);
    const SaveDataManger save = SaveDataManger::of(engine());
    save.SetInt(Config::Sg_gold, save.GetInt(Config::Sg_gold) + n);
    ledger::note(ledger::Currency::gold, n, reason);
    goldChanged();
    checkPackage();
    after(kLandWithin, [this, id] {
        // landGold erases the entry this loop stands on, so the loop has to end with that call.
        for (const auto& [pid, left] : flyingGold_)
            if (pid == id) return landGold(id, left);
    });
    return id;
}

// A coin landed: its sound, and the counters one share nearer the store.
void GameDataManager::landGold(int payout, int share) {
    for (auto it = flyingGold_.begin(); it != flyingGold_.end(); ++it) {
        if (it->first != payout) continue;
        // Capped at what is left, so a share too large can't lift the shown gold above the store.
        it->second -= std::min(share, it->second);
        if (it->second <= 0) flyingGold_.erase(it);
        GameOutlets::of(engine()).sound->playGoldSound();
        goldChanged();
        return;
    }
}

int GameDataManager::shownGold() const {
    int flying = 0;
    for (const auto& [id, left] : flyingGold_) flying += left;
    return SaveDataManger::of(engine()).GetInt(Config::Sg_gold) - flying;
}

void GameDataManager::goldChanged() {
    notify(DataType::GOLD, std::to_string(shownGold()));
}

void GameDataManager::addFrag(int n) {
    int frag = SaveDataManger::of(engine()).GetInt(Config::Sg_frag) + n;
    SaveDataManger::of(engine()).SetInt(Config::Sg_frag, frag);
    notify(DataType::FRAGMENT, std::to_string(frag));
    checkPackage();
}

void GameDataManager::subFrag(int n) {
    int frag = SaveDataManger::of(engine()).GetInt(Config::Sg_frag) - n;
    SaveDataManger::of(engine()).SetInt(Config::Sg_frag, frag);
    notify(DataType::FRAGMENT, std::to_string(frag));
    checkPackage();
}

void GameDataManager::checkPackage() {
    const NetInfoMgr* net = NetInfoMgr::GetInstance(engine());
    if (!net) return;
    auto num = [](const std::string& t) { return tuning::toInt(t); };
    const PackageData* theme = nullptr;
    const PackageData* block = nullptr;
    // Later entries replace earlier ones, so the last unlocked, unfinished theme and the last
    // block entry are the ones priced.
    for (const PackageData& p : net->packageList) {
        if (p.category == "theme" &&
            SaveDataManger::of(engine()).GetBool(Config::pz_unlock + p.id) &&
            !SaveDataManger::of(engine()).GetBool(Config::pz_finish + p.id))
            theme = &p;
        if (p.category == "block") block = &p;
    }
    int gold = SaveDataManger::of(engine()).GetInt(Config::Sg_gold),
        frag = SaveDataManger::of(engine()).GetInt(Config::Sg_frag);
    // The gold price rises with pz_gold_count: a price of 100 with a step of 20 and a count of 3
    // asks for 160. Enough fragments will do instead, at a price that does not rise.
    bool themeAffordable =
        theme && (gold >= num(theme->goldPrice) + SaveDataManger::of(engine()).GetInt(
                                                      Config::pz_gold_count + theme->id) *
                                                      num(theme->goldPriceDiff) ||
                  frag >= num(theme->fragPrice));
    if (themeAffordable) {
        notify(DataType::PACKAGEPOINT, "show");
        notify(DataType::THEMEPOINT, "show");
    } else {
        notify(DataType::THEMEPOINT, "hide");
    }
    if (block && SaveDataManger::of(engine()).GetInt(Config::bl_unlock_count) < 24) {
        int jig = num(block->jigsawNum);
        // Only whole steps count: a bl_fragcount of 7 with a jig of 3 adds 2 to the fragment
        // price. A jig of 0 adds nothing and must not reach the division.
        int fragExtra =
            jig == 0 ? 0 : SaveDataManger::of(engine()).GetInt(Config::bl_fragcount) / jig;
        if (gold >=
                num(block->goldPrice) + SaveDataManger::of(engine()).GetInt(Config::bl_goldcount) *
                                            num(block->goldPriceDiff) ||
            frag >= num(block->fragPrice) + fragExtra) {
            notify(DataType::PACKAGEPOINT, "show");
            notify(DataType::BLOCKPOINT, "show");
            // Leaves before the hide notices: the package marker is shared by theme and block, so
            // one affordable item keeps it shown.
            return;
        }
    }
    notify(DataType::BLOCKPOINT, "hide");
    if (!themeAffordable) notify(DataType::PACKAGEPOINT, "hide");
}

void GameDataManager::mergeNumberGoldReward(int number) {
    // Placed ahead of the returns below, so a number that brings no reward is still reported for a
    // case key.
    if (auto* cases = CaseKeyDatamanager::instance(engine())) cases->newBoardMax(number);
    BoardOutlet* board = boardOf(engine());
    std::optional<CashOrigin> origin;
    if (number == 10 || number == 15 || number == 20) {
        origin = CashOrigin::Bouns;
    } else if (number == kHighestNumber) {
        int made = board ? board->madeHighest() : 0;
        // Rewards the 1st, 5th, 10th, 15th and so on; without a board made is 0 and no reward is
        // chosen.
        if (made == 1 || (made > 0 && made % 5 == 0)) origin = CashOrigin::Bouns25;
    }
    if (tuning::cashHidden(engine())) {
        // With the cash features hidden the same merges are rewarded with gold instead.
        if (origin) {
            const Init& in = tuning::init(engine());
            const auto& amount =
                *origin == CashOrigin::Bouns ? in.bonus_block_gold : in.super_bonus_block_gold;
            const int gold = amount ? tuning::toInt(*amount) : 0;
            if (gold > 0) GameOutlets::of(engine()).rewards->ShowMergeRewardPanel(number, gold);
        }
        if (board) board->saveGameData();
        return;
    }
    if (!origin) return;
    // The cash reward screen sends "1101" when it really opens for this reward.
    GameOutlets::of(engine()).rewards->ShowCashRewardPanel(*origin, 1);
    if (board) board->saveGameData();
}
