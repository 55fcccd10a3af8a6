// The owner of the screen canvas: opens screens and pop-ups for the rest of the game, runs
// the cash and bomb bubbles of the game screen and the floating tip. The board's screen
// outlet: its calls land here.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/OneInstance.h"
#include "engine/Timers.h"
#include "outlets/GameOutlets.h"

namespace ch {
class Node;
}
class GamePanel;
class HomePanel;
class LevelChoosePanel;
class PausePanel;
class GameOverPanel;
class RevivePanel;
class RatePanel;
class BoomSkillPanel;
class NewPlaySkill;

class UIManager : public ch::OneInstance<UIManager, "UIManager">, public UIOutlet {
  public:
    using Done = std::function<void()>;

    // Screens and pop-ups, set with the scene.
    ch::Node* homePanel = nullptr;
    ch::Node* levelChoosePanel = nullptr;
    ch::Node* gamePanel = nullptr;
    ch::Node* pausePanel = nullptr;
    ch::Node* revivePanel = nullptr;
    ch::Node* mergeRewardPanel = nullptr;
    ch::Node* gameOverPanel = nullptr;
    ch::Node* ClockSkillPanel = nullptr;
    ch::Node* KnifeSkillPanel = nullptr;
    ch::Node* boomSkillPanel = nullptr;
    ch::Node* RatePanel = nullptr;
    ch::Node* newUserWindow = nullptr;
    ch::Node* WindowGroup = nullptr;
    ch::Node* gold = nullptr;  // the game screen's gold counter (coins fly there)
    ch::Node* boomNewUserMask = nullptr;
    ch::Node* TipText = nullptr;
    // Builds a bubble (picture, burst and hand inside) under the given parent.
    std::function<ch::Node*(ch::Node* parent)> bubbleTemplate;

    ch::Node* nowCashBubble = nullptr;
    ch::Node* nowBoomBubble = nullptr;
    int cashBubbleTime = 0;
    bool IsPlayingTip = false;
    bool IsFirstPackage = false;

    void awake() override;
    void start() override;
    void onDisable() override;
    void onDestroy() override;

    void showGamePanel(Done finish);
    void hideGamePanel(Done finish);
    void showPausePanel();
    void showRatePanel();
    void showBoomSkillPanel();
    void showNewUserWindowPanel(Done finish);
    void ShowRobloxPuzzleRewardPanel();
    void removeBubble();
    void hideBoomNewUserMask();
    void TipEffect(const std::string& des) override;

    // Escape: pause during play, otherwise close the top pop-up. Answers false when there is
    // nothing to close outside a game (the window then quits).
    bool escape();
    // The pop-up on top, or nullptr.
    ch::Node* topPopUp() const;

    // UIOutlet.
    void showKnifeSkillPanel() override;
    void showClockSkillPanel() override;
    void ShowPuzzleRewardPanel(int count) override;
    void ShowCashRewardPanel(int origin, int count) override;
    void ShowMergeRewardPanel(int number, int gold_num) override;
    void PauseBubble() override;
    void ResumeBubble() override;
    void showTapToPlay2() override;
    void showCashBubble() override;
    void showGameOverPanel() override;
    void showRevivePanel() override;
    void showBoomBubble() override;
    bool anyPopUpActive() const override;
    void showTapToPlay();

  private:
    void startCashCountdown();
    ch::Node* makeBubble(const std::string& type);
    std::vector<ch::TimerId> countdowns_;
};
