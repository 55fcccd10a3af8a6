// The running game's score and combo, the stored gold and fragments with their change
// notices, the purchase markers and the cash rewards of new numbers.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "economy/GameDataManagerDelegate.h"
#include "engine/OneInstance.h"

class GameDataManager : public ch::OneInstance<GameDataManager, "GameDataManager"> {
  public:
    GameDataManagerDelegate GameDataDelegate;
    int score = 0;
    int combo_count = 0;
    int combo_score = 0;
    const int level_num_1 = 5, level_num_2 = 10, level_num_3 = 15;
    // The localisation parameters "Score", "ComboCount", "ComboScore".
    std::map<std::string, std::string> locParams;

    void awake() override;
    void start() override;
    void onDestroy() override;

    void init();
    void addScore(int number);
    void addComboScore();
    void clearCombo();
    void changeTime(float amount);
    // Stored at once; the counters show it at once. reason names the payer or the sink for
    // the ledger ("check_in", "revive").
    void addGold(int n, std::string_view reason = {});
    void subGold(int n, std::string_view reason = {});
    // A payout whose coins fly to a counter: the whole amount is stored now, so closing the
    // game while they fly loses nothing; the counters count up as landGold reports each coin.
    // Answers the payout's id for landGold.
    int addGoldFlying(int n, std::string_view reason = {});
    void landGold(int payout, int share);
    // The stored gold less the coins of flying payouts not landed yet: what counters show.
    int shownGold() const;
    // Longest time a payout's coins may take to land; whatever has not landed by then is shown
    // as landed, so a flight cut short never leaves a counter behind the store.
    static constexpr double kLandWithin = 8;
    void addFrag(int n);
    void subFrag(int n);
    void checkPackage();
    void mergeNumberGoldReward(int number);
    void notify(DataType type, const std::string& text) { GameDataDelegate(type, text); }

  private:
    void goldChanged();
    std::vector<std::pair<int, int>> flyingGold_;  // payout id, gold not landed yet
    int nextPayout_ = 0;
};
