// Calls out of the lower layers to the parts of the game above them (the screens, the reward
// screens, the guide, sound, shared animations, ads, and the board as the economy sees it),
// and to the services. Each is a small interface; the game gives its engine one full set
// (app/scene/StandInOutlets.h until the real classes exist) before it makes the board.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/EventId.h"
#include "engine/Math.h"
#include "kinds/CashOrigin.h"
#include "outlets/AudioClipName.h"

namespace ch {
class Engine;
class Node;
}  // namespace ch

// The screen manager: the game screen's bubbles and tip, and the end of a game.
struct UIOutlet {
    virtual ~UIOutlet() = default;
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

// The reward screens: cash, puzzle pieces, the shop's puzzle reward and the merge reward.
struct RewardOutlet {
    virtual ~RewardOutlet() = default;
    virtual void ShowCashRewardPanel(CashOrigin origin, int count) = 0;
    virtual void ShowPuzzleRewardPanel(int count) = 0;
    virtual void ShowRobloxPuzzleRewardPanel() = 0;
    // The merge reward pop-up: a merged number and its gold (7 times that after a video).
    virtual void ShowMergeRewardPanel(int number, int gold) = 0;
};

struct TaskOutlet {
    virtual ~TaskOutlet() = default;
    virtual void mergeNumber(int number) = 0;
    virtual void addRewardCount() = 0;
    virtual void useSkill(const std::string& name) = 0;
    virtual void playRewardVideo() = 0;  // one rewarded video watched
};

// The game screen's task bubble, as the daily tasks and the screens below it call it.
struct TaskTipOutlet {
    virtual ~TaskTipOutlet() = default;
    // After 3 s, the task in progress as a tip; drops a gain still waiting to be stored.
    virtual void showInitTips() = 0;
    // Shows the gain of slot (1 to 3); finish runs once the bubble has hidden again, so the
    // gain is stored after the player has seen it. A newer gain takes the place of this one.
    virtual void addValueAction(int slot, int count, std::function<void()> finish) = 0;
    // Hides the bubble at once (the game screen goes), running a waiting finish.
    virtual void Dialog_Box_down() = 0;
};

struct SoundOutlet {
    virtual ~SoundOutlet() = default;
    virtual void playUISound(AudioClipName clip) = 0;    // on a free player of the interface pool
    virtual void playGameSound(AudioClipName clip) = 0;  // on a free player of the game pool
    virtual void playMergeSound() = 0;
    virtual void playGoldSound() = 0;  // the coin sound, on a free player of the gold pool
};

struct AnimationOutlet {
    virtual ~AnimationOutlet() = default;
    // The merge pulse; finished runs when the cube is back at its scale.
    virtual void CubeMerge(ch::Node* cube, std::function<void()> finished) = 0;
    // goldNum gold paid at once (the game may end while it flies), shown as coins flying to
    // the gold counter.
    virtual void GoldPointMove(int goldNum, ch::Vec3 startPoint, float startScale) = 0;
};

struct AttributionOutlet {
    virtual ~AttributionOutlet() = default;
    virtual void PostEvent(EVENT_ID event_id, const std::vector<std::string>& values) = 0;
};

struct EventLogOutlet {
    virtual ~EventLogOutlet() = default;
    virtual void SendEvent(int event_id, std::optional<std::string> p1 = std::nullopt,
                           std::optional<std::string> p2 = std::nullopt,
                           std::optional<std::string> p3 = std::nullopt) = 0;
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
    // The skip button and the end of the last step.
    virtual void finishNewUser() = 0;
    // A press the current step does not allow (another cube than the requested one).
    virtual void refuse() = 0;
    // The skill introductions: the clock is paused while one is up.
    virtual void showKnifeSkillPanel() = 0;
    virtual void showClockSkillPanel() = 0;
};

// The board as the economy, below it, asks about it.
struct BoardOutlet {
    virtual ~BoardOutlet() = default;
    // 25s made in this game (maxNumberCount).
    virtual int madeHighest() const = 0;
    // The clock skill's offer may open: a cube may be touched, none is held, the countdown
    // is not paused and the board maximum is past 12.
    virtual bool clockOfferFits() const = 0;
    virtual void timePause() = 0;
    // The countdown is held (a pop-up, the background, a skill show).
    virtual bool clockPaused() const = 0;
    // Writes the board snapshot.
    virtual void saveGameData() = 0;
};

struct CashOutlet {
    virtual ~CashOutlet() = default;
    virtual int getNowNeedMax() = 0;
};

// One full set: every pointer is set.
struct GameOutlets {
    UIOutlet* ui = nullptr;
    RewardOutlet* rewards = nullptr;
    TaskOutlet* task = nullptr;
    SoundOutlet* sound = nullptr;
    AnimationOutlet* animation = nullptr;
    AttributionOutlet* attribution = nullptr;
    EventLogOutlet* events = nullptr;
    AdOutlet* ads = nullptr;
    GuideOutlet* guide = nullptr;
    CashOutlet* cash = nullptr;
    BoardOutlet* board = nullptr;
    TaskTipOutlet* taskTip = nullptr;

    // The set the game gave this engine (see give). The game gives one before it makes
    // anything that calls out.
    static const GameOutlets& of(const ch::Engine& engine);
    // The engine's board and economy call these from now on; the set must outlive the engine.
    static void give(ch::Engine& engine, GameOutlets* outlets);
};
