// Calls out of the board and the economy to subsystems that plug in later (screens and
// pop-ups, daily tasks, sound, shared animations, attribution, the event log, ads, the
// guide, the cash wallet). Each is a small interface; RecordingOutlets answers all of them
// by writing down what was asked, until the real classes are wired in.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace ch {
class Node;
class TweenManager;
}  // namespace ch

struct UIOutlet {
    virtual ~UIOutlet() = default;
    virtual void showKnifeSkillPanel() = 0;
    virtual void showClockSkillPanel() = 0;
    virtual void ShowPuzzleRewardPanel(int count) = 0;
    virtual void ShowCashRewardPanel(int origin, int count) = 0;
    virtual void PauseBubble() = 0;
    virtual void ResumeBubble() = 0;
    virtual void showTapToPlay2() = 0;
    virtual void showCashBubble() = 0;
    virtual void showGameOverPanel() = 0;
    virtual void showRevivePanel() = 0;
    virtual void showBoomBubble() = 0;
    // The floating tip (a second one while the first still rises is ignored).
    virtual void TipEffect(const std::string& des) = 0;
    // Some child of the pop-up layer (WindowGroup) is active.
    virtual bool anyPopUpActive() const = 0;
};

struct TaskOutlet {
    virtual ~TaskOutlet() = default;
    virtual void mergeNumber(int number) = 0;
    virtual void addRewardCount() = 0;
    virtual void useSkill(const std::string& name) = 0;
    virtual void playRewardVideo() = 0;  // one rewarded video watched
};

struct SoundOutlet {
    virtual ~SoundOutlet() = default;
    virtual void play(const std::string& clip) = 0;  // an AudioClipName, by its name
    virtual void playMergeSound() = 0;
    virtual void playGoldSound() = 0;  // the coin sound, on a free player of the gold pool
};

struct AnimationOutlet {
    virtual ~AnimationOutlet() = default;
    // The merge pulse; finished runs when the cube is back at its scale.
    virtual void CubeMerge(ch::Node* cube, std::function<void()> finished) = 0;
    // Coins flying to the gold counter, one gold each on arrival.
    virtual void GoldPointMove(int goldNum, ch::Vec3 startPoint, float startScale) = 0;
};

struct AttributionOutlet {
    virtual ~AttributionOutlet() = default;
    virtual void PostEvent(const std::string& eventId, const std::vector<std::string>& values) = 0;
};

struct EventLogOutlet {
    virtual ~EventLogOutlet() = default;
    virtual void SendEvent(const std::string& code, const std::vector<std::string>& params) = 0;
    virtual void sendGameProgress(const std::vector<std::string>& values) = 0;
};

struct AdOutlet {
    virtual ~AdOutlet() = default;
    virtual void initAutoPlayTime() = 0;
    virtual void pauseAutoPlayTime() = 0;
    virtual void resumeAutoPlayTime() = 0;
    virtual void showBanner() = 0;
    virtual bool isLeave() const = 0;  // the app left for an advertisement
    virtual void setLeave(bool leave) = 0;
};

struct GuideOutlet {
    virtual ~GuideOutlet() = default;
    virtual int stepCount() const = 0;
    virtual void hideStep() = 0;
    virtual void showStep() = 0;
    virtual void nextStep() = 0;
};

struct CashOutlet {
    virtual ~CashOutlet() = default;
    virtual int getNowNeedMax() = 0;
};

// The set in use. Every pointer is set (Game fills the ones it is not given).
struct BoardOutlets {
    UIOutlet* ui = nullptr;
    TaskOutlet* task = nullptr;
    SoundOutlet* sound = nullptr;
    AnimationOutlet* animation = nullptr;
    AttributionOutlet* attribution = nullptr;
    EventLogOutlet* events = nullptr;
    AdOutlet* ads = nullptr;
    GuideOutlet* guide = nullptr;
    CashOutlet* cash = nullptr;
};

// Records every call as one text: the callee and its arguments joined by spaces,
// e.g. "UIManager.ShowCashRewardPanel 1 2". Answers with plain defaults; the skill guides
// close unused at once (nobody can tap them), and flying coins still pay their gold.
class RecordingOutlets : public UIOutlet,
                         public TaskOutlet,
                         public SoundOutlet,
                         public AnimationOutlet,
                         public AttributionOutlet,
                         public EventLogOutlet,
                         public AdOutlet,
                         public GuideOutlet,
                         public CashOutlet {
  public:
    // With a tween manager, CubeMerge plays a real pulse (so merges take their time) and
    // GoldPointMove's coins land coinSeconds later; without one both finish at once.
    explicit RecordingOutlets(ch::TweenManager* tweens = nullptr) : tweens_(tweens) {}
    BoardOutlets all();

    std::vector<std::string> calls;
    int openPopUps = 0;         // children of the pop-up layer that are active
    bool leave = false;         // AdOutlet::isLeave
    int guideStep = 0;          // GuideOutlet::stepCount, advanced by nextStep
    int needMax = 10;           // CashOutlet::getNowNeedMax
    double pulseSeconds = 0.1;  // each half of the merge pulse
    float pulseScale = 1.2f;
    double coinSeconds = 2.0;  // a coin's flight: its jumps and the move to the counter

    int count(const std::string& prefix) const;  // calls starting with prefix
    bool has(const std::string& call) const;     // exactly this call
    void clear() { calls.clear(); }

    void showKnifeSkillPanel() override;
    void showClockSkillPanel() override;
    void ShowPuzzleRewardPanel(int count) override;
    void ShowCashRewardPanel(int origin, int count) override;
    void PauseBubble() override;
    void ResumeBubble() override;
    void showTapToPlay2() override;
    void showCashBubble() override;
    void showGameOverPanel() override;
    void showRevivePanel() override;
    void showBoomBubble() override;
    void TipEffect(const std::string& des) override;
    bool anyPopUpActive() const override { return openPopUps > 0; }
    void mergeNumber(int number) override;
    void addRewardCount() override;
    void useSkill(const std::string& name) override;
    void playRewardVideo() override;
    void play(const std::string& clip) override;
    void playMergeSound() override;
    void playGoldSound() override;
    void CubeMerge(ch::Node* cube, std::function<void()> finished) override;
    void GoldPointMove(int goldNum, ch::Vec3 startPoint, float startScale) override;
    void PostEvent(const std::string& eventId, const std::vector<std::string>& values) override;
    void SendEvent(const std::string& code, const std::vector<std::string>& params) override;
    void sendGameProgress(const std::vector<std::string>& values) override;
    void initAutoPlayTime() override;
    void pauseAutoPlayTime() override;
    void resumeAutoPlayTime() override;
    void showBanner() override;
    bool isLeave() const override { return leave; }
    void setLeave(bool l) override { leave = l; }
    int stepCount() const override { return guideStep; }
    void hideStep() override;
    void showStep() override;
    void nextStep() override;
    int getNowNeedMax() override;

  private:
    void rec(std::string s) { calls.push_back(std::move(s)); }
    ch::TweenManager* tweens_;
};

// The outlets the board and the economy call. Until set, a process-wide recorder answers.
BoardOutlets& outlets();
void setOutlets(const BoardOutlets& o);
