// The running game's score and combo, the stored gold and fragments with their change
// notices, the purchase markers, the cash rewards of new numbers, and the board snapshot.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "board/Location.h"
#include "economy/DataType.h"
#include "engine/OneInstance.h"

// One restored cube.
struct SaveData {
    int number = 0;
    bool isGold = false;
    bool isPuzzle = false;
    Location location;
    bool isCash = false;
    bool isKey = false;
};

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
    void addGold(int n);
    void subGold(int n);
    void addFrag(int n);
    void subFrag(int n);
    void checkPackage();
    void mergeNumberGoldReward(int number);
    void notify(DataType type, const std::string& text) { GameDataDelegate(type, text); }

    // The board snapshot.
    void saveGameData();
    // The saved cubes; nothing (with the reason in why) when the snapshot does not hold
    // together: lists of different lengths, a place off the board, two cubes in one cell, a
    // number outside 1..25, a link that is malformed, joins no neighbours, joins equal
    // numbers or makes a group of more than four.
    std::optional<std::vector<SaveData>> getSaveGameData(std::string* why = nullptr);
};
