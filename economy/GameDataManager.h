// The running game's score and combo, the stored gold and fragments with their change
// notices, the purchase markers and the cash rewards of new numbers.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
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
    // reason names the payer or the sink for the ledger ("check_in", "revive").
    void addGold(int n, std::string_view reason = {});
    void subGold(int n, std::string_view reason = {});
    void addFrag(int n);
    void subFrag(int n);
    void checkPackage();
    void mergeNumberGoldReward(int number);
    void notify(DataType type, const std::string& text) { GameDataDelegate(type, text); }
};
