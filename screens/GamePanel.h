// The heads-up display around the board: score, best, gold, cash, the count of 25s, the
// time bar, the combo label and the buttons for a rise, pause and the skills. It reflects
// the economy's values and turns presses into calls on the board and the skills.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include "screens/ScreenContext.h"

#include "economy/GameDataManagerDelegate.h"
#include "engine/Behaviour.h"
#include "engine/OneInstance.h"

namespace ch {
class Node;
}

class GamePanel : public ch::OneInstance<GamePanel, "GamePanel"> {
  public:
    static ch::Node* build(const ScreenContext& context);
    static constexpr float kButtonScale = 0.667f;  // the bottom row's buttons at rest
    // Controls and texts, set with the scene.
    ch::Node* UpButton = nullptr;
    ch::Node* PauseButton = nullptr;
    ch::Node* CashButton = nullptr;
    ch::Node* PackageButton = nullptr;
    ch::Node* timeSkillButton = nullptr;
    ch::Node* knifeSkillButton = nullptr;
    ch::Node* storeButton = nullptr;
    ch::Node* tapToPlay = nullptr;
    ch::Node* tapToPlay2 = nullptr;
    ch::Node* skipButton = nullptr;
    ch::Node* DailyBonusButton = nullptr;
    ch::Node* NowScoreText = nullptr;
    ch::Node* BestText = nullptr;
    ch::Node* NumberCountText = nullptr;
    ch::Node* GoldText = nullptr;
    ch::Node* CashButtonText = nullptr;
    ch::Node* ComboText = nullptr;
    ch::Node* timeSkillText = nullptr;
    ch::Node* knifeSkillText = nullptr;
    ch::Node* TitleBar = nullptr;
    ch::Node* timeFree = nullptr;
    ch::Node* knifeFree = nullptr;
    ch::Node* timeAD = nullptr;
    ch::Node* knifeAD = nullptr;
    ch::Node* packageRedPoint = nullptr;
    ch::Node* FillImage = nullptr;
    ch::Node* PauseImage = nullptr;
    // The first-shop hint over the whole screen (a NewUserRoblox behaviour on it).
    ch::Node* NewUserRoblox = nullptr;
    ch::Node* NewUserRobloxHand = nullptr;
    ch::Node* NewUserRobloxButton = nullptr;
    ch::Node* NewTextImage = nullptr;  // the "new picture" banner
    // Where the skill animations are made (over the whole screen).
    ch::Node* skillLayer = nullptr;

    void awake() override;
    void onEnable() override;
    void start() override;
    void onDestroy() override;

    void changeValue(DataType type, const std::string& value);
    void skillChange();
    void timeSkill();
    void knifeSkill();
    void boomSkill();
    void openLight(std::function<void()> finish);
    void showPauseButton();
    void hidePauseButton();
    // The package screen closed on a new picture: the banner fades in and, a few seconds
    // later, out; then the game goes on and the visit counts for the tasks.
    void newTextAction();
    // The tap-to-play button: starts the game and brings the buttons in.
    void startGame();
    // Leaving the game screen: the buttons shrink away.
    void hideButtons();
    // The board accepts a press of up, pause or a skill now.
    bool canPress() const;
    // Score gained since the last call (the merge pulse shows it as a floating "+N").
    int takeScoreGain() {
        const int g = pendingGain_;
        pendingGain_ = 0;
        return g;
    }

    // The named messages of a cash reward's flight ("CashStart", "CashFinish").
    void cashStart();
    void cashFinish();

  private:
    void growIn(ch::Node* button);
    int shownCash() const;
    uint64_t listener_ = 0;
    uint64_t cashListener_ = 0;
    bool wired_ = false;
    int lastScore_ = -1;
    int pendingGain_ = 0;
};
