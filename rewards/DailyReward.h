// The seven-day check-in pop-up: a week of gold rewards, today's claimed plain or doubled
// after a rewarded video. The screen manager opens it at an app start on a new day.
#pragma once
#include <vector>

#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class RewardAppear;

class DailyReward : public PopUp {
  public:
    // Set with the scene.
    ch::Node* Day1_3 = nullptr;  // the three groups of day cells, faded in one after another
    ch::Node* Day4_6 = nullptr;
    ch::Node* Day7 = nullptr;
    std::vector<RewardAppear*> rewardItemList;
    ch::Node* normalButton = nullptr;
    ch::Node* adButton = nullptr;
    ch::Node* adButtonText = nullptr;
    ch::Node* goldTarget = nullptr;  // the home screen's gold counter

    int now_day = 0;

    static ch::Node* build(const ScreenContext& context);

    // Today's reward, claimed plain or (after the video) doubled.
    void claim(bool doubled);

  protected:
    Traits traits() const override {
        return {.pausesClock = false, .openSound = AudioClipName::Puzzle_PopUP};
    }
    void onOpen() override;
    void onShown() override;
    void bind() override;

  private:
    void fillCells();
    void setButtons(bool on);
    bool claiming_ = false;
};
