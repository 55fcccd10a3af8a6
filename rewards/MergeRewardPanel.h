// The merge reward pop-up: the cube of a merged number and its gold, collected plain or
// multiplied by 7 after a rewarded video; a 25 flies to the game screen as it closes.
#pragma once
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class MergeRewardPanel : public PopUp {
  public:
    // Its node's name: `show MergeRewardPanel`, and the first part of its node paths.
    static constexpr const char* kName = "MergeRewardPanel";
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

    int nowNumber = 0;
    int gold_number = 0;

    static ch::Node* build(const ScreenContext& context);
    using PopUp::open;
    void open(int number, int goldAmount);
    // A top cube with the packaged super bonus.
    void openDefault() override { open(25, 50); }
    void onDisable() override;

  protected:
    Traits traits() const override { return {.openSound = AudioClipName::Puzzle_Reward}; }
    void onShown() override;
    void bind() override;

  private:
    void collect(int coins);
    void flyCube();
};
