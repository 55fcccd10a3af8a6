// Test recorder of the calls out of the board and the economy: each call is written down as
// one text, the callee and its arguments joined by spaces ("UIManager.ShowCashRewardPanel 1 2",
// "SoundManager.playGameSound Puzzle_Whoosh"), then passed on to the outlets the game had,
// so the game plays exactly as it does without the recorder.
#pragma once
#include <string>
#include <vector>

#include "outlets/GameOutlets.h"

class Game;

class RecordingOutlets : public UIOutlet,
                         public RewardOutlet,
                         public TaskOutlet,
                         public SoundOutlet,
                         public AnimationOutlet,
                         public AttributionOutlet,
                         public EventLogOutlet,
                         public AdOutlet,
                         public GuideOutlet,
                         public CashOutlet {
  public:
    // Records this game's calls from now on (a relaunched game needs recording again).
    void record(Game& game);

    std::vector<std::string> calls;
    int count(const std::string& prefix) const;  // calls starting with prefix
    bool has(const std::string& call) const;     // exactly this call
    void clear() { calls.clear(); }

    void showKnifeSkillPanel() override;
    void showClockSkillPanel() override;
    void ShowPuzzleRewardPanel(int count) override;
    void ShowRobloxPuzzleRewardPanel() override;
    void ShowCashRewardPanel(CashOrigin origin, int count) override;
    void ShowMergeRewardPanel(int number, int gold) override;
    void PauseBubble() override;
    void ResumeBubble() override;
    void showTapToPlay2() override;
    void showCashBubble() override;
    void showGameOverPanel() override;
    void showRevivePanel() override;
    void showBoomBubble() override;
    void TipEffect(const std::string& des) override;
    bool anyPopUpActive() const override { return inner_.ui->anyPopUpActive(); }
    void mergeNumber(int number) override;
    void addRewardCount() override;
    void useSkill(const std::string& name) override;
    void playRewardVideo() override;
    void playUISound(AudioClipName clip) override;
    void playGameSound(AudioClipName clip) override;
    void playMergeSound() override;
    void playGoldSound() override;
    void CubeMerge(ch::Node* cube, std::function<void()> finished) override;
    void GoldPointMove(int goldNum, ch::Vec3 startPoint, float startScale) override;
    void PostEvent(EVENT_ID event_id, const std::vector<std::string>& values) override;
    void SendEvent(int event_id, std::optional<std::string> p1, std::optional<std::string> p2,
                   std::optional<std::string> p3) override;
    void sendGameProgress(const std::vector<std::string>& values) override;
    void initAutoPlayTime() override;
    void pauseAutoPlayTime() override;
    void resumeAutoPlayTime() override;
    void showBanner() override;
    bool isLeave() const override { return inner_.ads->isLeave(); }
    void setLeave(bool leave) override { inner_.ads->setLeave(leave); }
    int stepCount() const override { return inner_.guide->stepCount(); }
    void hideStep() override;
    void showStep() override;
    void nextStep() override;
    void finishNewUser() override;
    void refuse() override;
    int getNowNeedMax() override;

  private:
    void rec(std::string s) { calls.push_back(std::move(s)); }
    GameOutlets inner_;
};
