// The merge reward pop-up: the cube of a merged number and its gold, collected plain or
// multiplied by 7 after a rewarded video; a 25 flies to the game screen as it closes.
#pragma once
#include "engine/Behaviour.h"

namespace ch {
class Node;
}

class MergeRewardPanel : public ch::Behaviour {
  public:
    static constexpr int kVideoMultiplier = 7;

    // Set with the scene.
    ch::Node* lightImage = nullptr;   // the rotating glow
    ch::Node* numberImage = nullptr;  // the cube picture
    ch::Node* rewardGoldText = nullptr;
    ch::Node* adButtonText = nullptr;
    ch::Node* normalButton = nullptr;
    ch::Node* adButton = nullptr;
    ch::Node* goldImage = nullptr;
    ch::Node* gold = nullptr;       // where the coins fly from
    ch::Node* gamePanel = nullptr;  // where a 25 flies to
    ch::Node* screenRoot = nullptr;
    ch::Node* Content = nullptr;

    int nowNumber = 0;
    int gold_number = 0;

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void onShow(int number, int goldAmount);

  private:
    void collect(int coins);
    void flyCube();
    bool closing_ = false;
};
