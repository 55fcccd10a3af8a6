// What the board and the economy call on until the screens, daily tasks, ads and the
// guide exist. Each stands in for its part as that part behaves with nobody looking at it.
#pragma once
#include <functional>

#include "app/scene/ServiceOutlets.h"
#include "outlets/GameOutlets.h"

namespace ch {
class Engine;
}

// Screens nobody sees. A bomb bubble counts as offered and gone, so the spacing between
// offers starts again. Pop-ups opened through Game::openPopUp count as open.
class UnseenScreens : public UIOutlet {
  public:
    explicit UnseenScreens(ch::Engine& engine) : engine_(engine) {}
    int openPopUps = 0;

    void PauseBubble() override {}
    void ResumeBubble() override {}
    void showTapToPlay2() override {}
    void showCashBubble() override {}
    void showGameOverPanel() override {}
    void showRevivePanel() override {}
    void showBoomBubble() override;
    void TipEffect(const std::string&) override {}
    bool anyPopUpActive() const override { return openPopUps > 0; }

  private:
    ch::Engine& engine_;
};

// Reward screens nobody sees: the game goes on as if each had been closed at once.
class UnseenRewards : public RewardOutlet {
  public:
    void ShowCashRewardPanel(CashOrigin, int) override {}
    void ShowPuzzleRewardPanel(int) override {}
    void ShowRobloxPuzzleRewardPanel() override {}
    void ShowMergeRewardPanel(int, int) override {}
};

// Before the daily tasks are made (the configuration not yet applied): nothing counts.
class NoTasks : public TaskOutlet {
  public:
    void mergeNumber(int) override {}
    void addRewardCount() override {}
    void useSkill(const std::string&) override {}
    void playRewardVideo() override {}
};

// A task bubble nobody sees: shown and hidden again at once, so each gain is stored.
class UnseenTaskTip : public TaskTipOutlet {
  public:
    void showInitTips() override {}
    void addValueAction(int, int, std::function<void()> finish) override {
        if (finish) finish();
    }
    void Dialog_Box_down() override {}
};

// The merge pulse plays (so merges take their time); the coins' gold is stored at once and
// they fly unseen for coinSeconds. Every coin takes the same time: drawing flight times
// from the engine's random source would change every row generated after them.
class PulseAndUnseenCoins : public AnimationOutlet {
  public:
    explicit PulseAndUnseenCoins(ch::Engine& engine) : engine_(engine) {}
    double pulseSeconds = 0.1;  // each half of the merge pulse
    float pulseScale = 1.2f;
    double coinSeconds = 2.0;  // a coin's flight: its jumps and the move to the counter

    void CubeMerge(ch::Node* cube, std::function<void()> finished) override;
    void GoldPointMove(int goldNum, ch::Vec3 startPoint, float startScale) override;

  private:
    ch::Engine& engine_;
};

class NoAds : public AdOutlet {
  public:
    void initAutoPlayTime() override {}
    void pauseAutoPlayTime() override {}
    void resumeAutoPlayTime() override {}
    void showBanner() override {}
    bool isLeave() const override { return false; }
    void setLeave(bool) override {}
};

// The guide's step count, advanced by every finished step; shows nothing. A skill guide
// closes unused at once, so the countdown it paused goes on (unless a pop-up still holds it);
// the skill's flag stays false, so the guide comes back when it is next due.
class GuideStepCounter : public GuideOutlet {
  public:
    explicit GuideStepCounter(ch::Engine& engine) : engine_(engine) {}
    int steps = 0;
    int stepCount() const override { return steps; }
    void hideStep() override {}
    void showStep() override {}
    void nextStep() override { ++steps; }
    void finishNewUser() override {}
    void refuse() override {}
    void showKnifeSkillPanel() override;
    void showClockSkillPanel() override;

  private:
    ch::Engine& engine_;
};

// The cash wallet's goal for the bomb offer: a fixed 10 until the wallet exists.
class FixedCashGoal : public CashOutlet {
  public:
    int getNowNeedMax() override { return 10; }
};

// The board before it is made and while it is torn down: nothing made, nothing to save.
class NoBoard : public BoardOutlet {
  public:
    int madeHighest() const override { return 0; }
    bool clockOfferFits() const override { return false; }
    void timePause() override {}
    void saveGameData() override {}
    bool clockPaused() const override { return false; }
};

// The whole default set of a game; attribution and the event log are the real services.
// Sound has no stand-in: the game's SoundManager answers (silently without a sound card).
struct StandInOutlets {
    explicit StandInOutlets(ch::Engine& engine)
        : screens(engine), animation(engine), guide(engine), services(engine) {}
    UnseenScreens screens;
    UnseenRewards rewards;
    NoTasks tasks;
    PulseAndUnseenCoins animation;
    NoAds ads;
    GuideStepCounter guide;
    FixedCashGoal cash;
    NoBoard board;
    UnseenTaskTip taskTip;
    ServiceOutlets services;

    GameOutlets all() {
        return {&screens,  &rewards, &tasks, nullptr, &animation, &services,
                &services, &ads,     &guide, &cash,   &board,     &taskTip};
    }
};
