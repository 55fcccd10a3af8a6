// The daily challenge pop-up: accept keeps the challenge, refuse ends it, and an offer left
// unanswered for 30 s lapses with a "time is up" tip. Nothing in play opens it yet (the
// challenge's rules are not designed); RewardScreens::ShowChallengePanel and the script
// runner's `show ChallengePanel` do.
#pragma once
#include "screens/PopUp.h"
#include "screens/ScreenContext.h"

class ChallengePanel : public PopUp {
  public:
    static constexpr const char* kName = "ChallengePanel";
    static constexpr double kTimeOut = 30;

    // Set with the scene.
    ch::Node* AgreeBtn = nullptr;
    ch::Node* RefuseBtn = nullptr;
    ch::Node* TimeOutText = nullptr;  // the tip, outside the card
    ch::Node* lightImage = nullptr;

    static ch::Node* build(const ScreenContext& context);
    // Closes, then runs action.
    void CLoseBtnClick(Done action = nullptr);
    void onDisable() override;

  protected:
    void onOpen() override;
    void onShown() override;
    void bind() override;

  private:
    void timeOut();
};
