// What a program sees of a game that has no screens yet (the simulator's figures, the
// window's end-of-game banner): it stands between the board and the game's screens, tasks
// and sound, passes every call on, and counts what a player would have been shown.
#pragma once
#include "outlets/GameOutlets.h"

class Game;

struct PlayCounts {
    int merges = 0;     // merges counted for the daily tasks
    int rises = 0;      // new rows (their sound)
    int cashCubes = 0;  // cash from merged cash cubes, as offered on the cash reward screen
    int knifeGuides = 0, clockGuides = 0, bombOffers = 0, revives = 0, gameOvers = 0;
};

class PlayWatch : public UIOutlet,
                  public RewardOutlet,
                  public TaskOutlet,
                  public SoundOutlet,
                  public GuideOutlet {
  public:
    // Watches this game from now on; a relaunched game needs watching again.
    void watch(Game& game);
    PlayCounts counts;

    void ShowPuzzleRewardPanel(int count) override { inner_.rewards->ShowPuzzleRewardPanel(count); }
    void ShowRobloxPuzzleRewardPanel() override { inner_.rewards->ShowRobloxPuzzleRewardPanel(); }
    void ShowCashRewardPanel(CashOrigin origin, int count) override;
    void ShowMergeRewardPanel(int number, int gold) override {
        inner_.rewards->ShowMergeRewardPanel(number, gold);
    }
    void PauseBubble() override { inner_.ui->PauseBubble(); }
    void ResumeBubble() override { inner_.ui->ResumeBubble(); }
    void showTapToPlay2() override { inner_.ui->showTapToPlay2(); }
    void showCashBubble() override { inner_.ui->showCashBubble(); }
    void showGameOverPanel() override;
    void showRevivePanel() override;
    void showBoomBubble() override;
    void TipEffect(const std::string& des) override { inner_.ui->TipEffect(des); }
    bool anyPopUpActive() const override { return inner_.ui->anyPopUpActive(); }

    void mergeNumber(int number) override;
    void addRewardCount() override { inner_.task->addRewardCount(); }
    void useSkill(const std::string& name) override { inner_.task->useSkill(name); }
    void playRewardVideo() override { inner_.task->playRewardVideo(); }

    void playUISound(AudioClipName clip) override { inner_.sound->playUISound(clip); }
    void playGameSound(AudioClipName clip) override;
    void playMergeSound() override { inner_.sound->playMergeSound(); }
    void playGoldSound() override { inner_.sound->playGoldSound(); }

    int stepCount() const override { return inner_.guide->stepCount(); }
    void hideStep() override { inner_.guide->hideStep(); }
    void showStep() override { inner_.guide->showStep(); }
    void nextStep() override { inner_.guide->nextStep(); }
    void finishNewUser() override { inner_.guide->finishNewUser(); }
    void refuse() override { inner_.guide->refuse(); }
    void showKnifeSkillPanel() override;
    void showClockSkillPanel() override;

  private:
    GameOutlets inner_;
};
