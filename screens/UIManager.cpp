/*
 * Switches between the home, level choice and game screens, finds and opens pop-ups, routes
 * Escape, and looks after the cash and boom bubbles of a running game. Screen changes go through
 * TweenAniController when there is one and otherwise happen at once, so the caller's callback runs
 * either way. Pop-ups register themselves here and are looked up by node name or by drawing order.
 * The bubble methods share the two current bubble pointers, a count of seconds and the list of
 * running timers, which must be kept in step.
 */
#include "screens/UIManager.h"

#include <algorithm>

#include "backend/ConfigRecords.h"
#include "backend/Tuning.h"
#include "board/CubeManager.h"
#include "economy/CheckIn.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/FlyScript.h"
#include "screens/GameOverPanel.h"
#include "screens/GamePanel.h"
#include "screens/LevelChoosePanel.h"
#include "screens/PopUp.h"
#include "screens/RevivePanel.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

void UIManager::awake() {
    OneInstance::awake();
}

void UIManager::onDestroy() {
    OneInstance::onDestroy();
}

void UIManager::start() {
    // Until the guide is finished the home panel is not shown from here.
    if (screens::guideFinished(engine())) screens::setActive(homePanel, true);
    showCheckInPanel();
}

void UIManager::showCheckInPanel() {
    SaveDataManger save = SaveDataManger::of(engine());
    if (!checkin::openAtStart(save, engine().calendar().now(), screens::guideFinished(engine())))
        return;
    // Finds only a pop-up that has already registered; otherwise nothing opens.
    if (PopUp* p = popUpNamed(kCheckInPanel)) p->openDefault();
}

void UIManager::onDisable() {
    // Disabling the manager is final: its node is destroyed, so it cannot be enabled again.
    node()->destroy();
}

void UIManager::showGamePanel(Done finish) {
    screens::setActive(gamePanel, true);
    if (screens::guideFinished(engine())) showTapToPlay();
    GamePanel* gp = GamePanel::instance(engine());
    // A null bar is fine: CutToGame skips the move and still runs finish.
    ch::Node* titleBar = gp ? gp->TitleBar : nullptr;
    if (auto* tac = TweenAniController::instance(engine()))
        tac->CutToGame(titleBar, std::move(finish));
    else if (finish)
        finish();
}

void UIManager::hideGamePanel(Done finish) {
    GamePanel* gp = GamePanel::instance(engine());
    // Buttons and bubbles go before the bar moves, while the panel itself stays active until the
    // bar is up, or its exit would not be seen.
    if (gp) gp->hideButtons();
    removeBubble();
    // A gain the bubble still shows is stored as it goes.
    GameOutlets::of(engine()).taskTip->Dialog_Box_down();
    ch::Node* panel = gamePanel;
    auto done = [panel, finish] {
        screens::setActive(panel, false);
        if (finish) finish();
    };
    ch::Node* titleBar = gp ? gp->TitleBar : nullptr;
    if (auto* tac = TweenAniController::instance(engine()))
        tac->CutToMain(titleBar, done);
    else
        done();
}

void UIManager::leaveGameForLevelChoice(Done then) {
    hideGamePanel([this, then = std::move(then)] {
        // The level choice stands on the home screen's background.
        screens::setActive(homePanel, true);
        if (homePanel && homePanel->canvasGroup()) homePanel->canvasGroup()->alpha = 1;
        screens::setActive(levelChoosePanel, true);
        if (then) then();
    });
}

void UIManager::showTapToPlay() {
    if (auto* gp = GamePanel::instance(engine())) screens::setActive(gp->tapToPlay, true);
}

void UIManager::showTapToPlay2() {
    if (auto* gp = GamePanel::instance(engine())) screens::setActive(gp->tapToPlay2, true);
}

void UIManager::showGameOverPanel() {
    const GameDataManager* data = GameDataManager::instance(engine());
    // Without a data manager the panel opens with a score of 0.
    open<GameOverPanel>(data ? data->score : 0);
}

void UIManager::showRevivePanel() {
    open<RevivePanel>();
}

void UIManager::registerPopUp(PopUp* popUp) {
    // Registering twice has no effect. The pointers are not owned and are followed by popUpNamed
    // and topPopUp, so a pop-up must unregister before it is deleted.
    if (std::find(popUps_.begin(), popUps_.end(), popUp) == popUps_.end()) popUps_.push_back(popUp);
}

void UIManager::unregisterPopUp(PopUp* popUp) {
    std::erase(popUps_, popUp);
}

void UIManager::showPackagePanel() {
    if (PopUp* p = popUpNamed("PackagePanel")) p->openDefault();
}

PopUp* UIManager::popUpNamed(const std::string& name) const {
    // The name must match exactly; if two pop-ups share it, the one registered first is returned.
    for (PopUp* p : popUps_)
        if (p->node()->name() == name) return p;
    return nullptr;
}

bool UIManager::anyPopUpActive() const {
    if (!WindowGroup) return false;
    // Looks at the layer's children and not at popUps_, so an active window that never registered
    // counts too. A destroyed node can still be listed, hence the second test.
    for (ch::Node* c : WindowGroup->children())
        if (c->activeSelf() && !c->destroyed()) return true;
    return false;
}

PopUp* UIManager::topPopUp() const {
    // The layer draws its children in order: the last open one is on top.
    PopUp* top = nullptr;
    size_t topIndex = 0;
    for (PopUp* p : popUps_) {
        ch::Node* n = p->node();
        if (!n->activeSelf() || n->destroyed()) continue;
        const auto& siblings = n->parent() ? n->parent()->children() : std::vector<ch::Node*>{};
        const size_t index =
            static_cast<size_t>(std::find(siblings.begin(), siblings.end(), n) - siblings.begin());
        // Of open pop-ups at places 2 and 5 the one at 5 wins. On equal places, possible under
        // different parents, the later registered one is taken.
        if (!top || index >= topIndex) {
            top = p;
            topIndex = index;
        }
    }
    return top;
}

// Tries the top pop-up, then the level choice, then the game, and stops at the first that is
// showing. True means the key was used up, even when that screen had no button to press.
bool UIManager::escape() {
    if (PopUp* top = topPopUp()) {
        top->escape();
        return true;
    }
    if (screens::active(levelChoosePanel)) {
        if (auto* lc = levelChoosePanel->getBehaviour<LevelChoosePanel>(); lc && lc->closeButton)
            screens::press(lc->closeButton);
        return true;
    }
    if (GamePanel::instance(engine()) && screens::active(gamePanel)) {
        // In a game Escape only ever pauses (during the guide or before tap-to-play it does
        // nothing): it never leaves a game.
        ch::Node* pause = GamePanel::instance(engine())->PauseButton;
        if (pause && pause->activeInHierarchy()) screens::press(pause);
        return true;
    }
    return false;
}

// Bubbles.

ch::Node* UIManager::makeBubble(const std::string& type) {
    // Null means no bubble was made; callers store it as it is, so the slot simply stays free.
    if (!bubbleTemplate || !gamePanel) return nullptr;
    ch::Node* bubble = bubbleTemplate(gamePanel);
    if (!bubble) return nullptr;
    if (auto* fly = bubble->getBehaviour<FlyScript>()) fly->flyInit(type);
    bubble->setActive(true);
    return bubble;
}

void UIManager::showCashBubble() {
    // Starts the wait from zero. ResumeBubble does not do this: paused at 40 of 90 seconds, it
    // carries on with 50 to go.
    cashBubbleTime = 0;
    startCashCountdown();
}

void UIManager::startCashCountdown() {
    if (!isActiveAndEnabled()) return;
    if (nowCashBubble) return;
    // The callback has to stop its own timer, but the id is known only once every() returns. The
    // shared holder is captured first and filled in afterwards.
    auto id = std::make_shared<ch::TimerId>();
    *id = every(1.0, [this, id] {
        if (nowCashBubble) {
            stopTimer(*id);
            return;
        }
        ++cashBubbleTime;
        // The limit is looked up on each tick, with 90 seconds as the fallback.
        if (cashBubbleTime < tuning::intOf(engine(), &Init::cash_bubble_time, 90)) return;
        stopTimer(*id);
        std::erase(countdowns_, *id);
        // The countdown is over even if the game panel is not showing; no bubble comes then until
        // a countdown is started again.
        if (!nowCashBubble && screens::active(gamePanel)) nowCashBubble = makeBubble("cash");
    });
    countdowns_.push_back(*id);
}

void UIManager::PauseBubble() {
    for (ch::Node* b : {nowCashBubble, nowBoomBubble})
        if (b)
            if (auto* fly = b->getBehaviour<FlyScript>()) fly->flyPause();
    // The timers are dropped but cashBubbleTime is kept, which is what lets ResumeBubble continue
    // the count.
    for (ch::TimerId id : countdowns_) stopTimer(id);
    countdowns_.clear();
}

void UIManager::ResumeBubble() {
    for (ch::Node* b : {nowCashBubble, nowBoomBubble})
        if (b)
            if (auto* fly = b->getBehaviour<FlyScript>()) fly->flyResume();
    // Clears timers here too, so a resume without a pause before it does not leave two countdowns
    // adding to the same count.
    for (ch::TimerId id : countdowns_) stopTimer(id);
    countdowns_.clear();
    startCashCountdown();
}

void UIManager::removeBubble() {
    // Goes through the addresses of the members so that they are set to null as well. That frees
    // both slots for new bubbles and makes the delayed hint in showBoomBubble give up.
    for (ch::Node** b : {&nowCashBubble, &nowBoomBubble}) {
        if (*b) (*b)->destroy();
        *b = nullptr;
    }
    for (ch::TimerId id : countdowns_) stopTimer(id);
    countdowns_.clear();
}

void UIManager::showBoomBubble() {
    if (nowBoomBubble) return;
    if (auto* cm = CubeManager::instance(engine())) cm->initBoomNoFlyTime();
    nowBoomBubble = makeBubble("boom");
    // The hint below is set up only while sg_isNoFirstBoom is not set.
    if (!nowBoomBubble || SaveDataManger::of(engine()).GetBool(Config::sg_isNoFirstBoom)) return;
    ch::Node* bubble = nowBoomBubble;
    after(5.0, [this, bubble] {
        // The bubble may have been destroyed or replaced within the 5 seconds, so its pointer is
        // only compared here and not followed until it is known to be the current one.
        if (nowBoomBubble != bubble) return;
        screens::setActive(boomNewUserMask, true);
        if (auto* cm = CubeManager::instance(engine())) cm->timePause();
        if (auto* fly = bubble->getBehaviour<FlyScript>()) screens::setActive(fly->hand, true);
    });
}

void UIManager::hideBoomNewUserMask() {
    screens::setActive(boomNewUserMask, false);
}

void UIManager::TipEffect(const std::string& des) {
    // A tip asked for while another is rising is dropped, not queued.
    if (IsPlayingTip || !TipText) return;
    IsPlayingTip = true;
    screens::setText(TipText->find("Label") ? TipText->find("Label") : TipText, des);
    TipText->setActive(true);
    // The last tip ended 200 higher, so the text goes back to its starting place before each rise.
    TipText->localPosition = {0, 0, 0};
    ch::Node* tip = TipText;
    engine()
        .tweens()
        .anchorMove(TipText, {0, 200}, 1.0)
        .setEase(ch::Ease::OutQuad)
        .onComplete([this, tip] {
            tip->setActive(false);
            IsPlayingTip = false;
        });
}
