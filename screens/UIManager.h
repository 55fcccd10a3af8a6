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
class PopUp;

class UIManager : public ch::OneInstance<UIManager, "UIManager">, public UIOutlet {
  public:
    using Done = std::function<void()>;

    // Screens, set with the scene; pop-ups register themselves (see open).
    ch::Node* homePanel = nullptr;
    ch::Node* levelChoosePanel = nullptr;
    ch::Node* gamePanel = nullptr;
    ch::Node* WindowGroup = nullptr;  // the pop-up layer
    ch::Node* gold = nullptr;         // the game screen's gold counter (coins fly there)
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
    // Leaves the game for the level choice over home's background; `then` once it shows.
    void leaveGameForLevelChoice(Done then);
    void removeBubble();
    void hideBoomNewUserMask();
    void TipEffect(const std::string& des) override;

    // The pop-ups of the game, in the order they were made: each registers itself when it
    // is created and leaves when it is destroyed.
    void registerPopUp(PopUp* popUp);
    void unregisterPopUp(PopUp* popUp);
    const std::vector<PopUp*>& popUps() const { return popUps_; }
    // The pop-up of type T (the first made), or nullptr.
    template <class T>
    T* popUp() const {
        for (PopUp* p : popUps_)
            if (auto* t = dynamic_cast<T*>(p)) return t;
        return nullptr;
    }
    // Opens the pop-up of type T with what its open takes: open<MergeRewardPanel>(25, 50).
    template <class T, class... Args>
    T* open(Args&&... args) {
        T* p = popUp<T>();
        if (p) p->open(std::forward<Args>(args)...);
        return p;
    }
    // The pop-up whose node has this name (the script runner's `show`), or nullptr.
    PopUp* popUpNamed(const std::string& name) const;
    // The open pop-up drawn on top, or nullptr.
    PopUp* topPopUp() const;

    // Escape: the top pop-up takes it (pressing its close button if it has one), during play
    // it pauses, on the level choice it closes it. Answers false only when nothing is open
    // outside a game (the window then asks to quit).
    bool escape();

    // UIOutlet.
    void PauseBubble() override;
    void ResumeBubble() override;
    void showTapToPlay2() override;
    void showCashBubble() override;
    void showGameOverPanel() override;
    void showRevivePanel() override;
    void showBoomBubble() override;
    bool anyPopUpActive() const override;
    void showTapToPlay();
    // The package screen (its layer is above this one: reached by its name).
    void showPackagePanel();
    // At an app start: the check-in pop-up opens on a new day (see economy/CheckIn.h).
    void showCheckInPanel();
    static constexpr const char* kCheckInPanel = "DailyReward";

  private:
    std::vector<PopUp*> popUps_;
    void startCashCountdown();
    ch::Node* makeBubble(const std::string& type);
    std::vector<ch::TimerId> countdowns_;
};
