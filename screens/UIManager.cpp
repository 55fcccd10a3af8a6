#include "screens/UIManager.h"

#include "backend/ConfigRecords.h"
#include "board/BoardConfig.h"
#include "board/CubeManager.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/FlyScript.h"
#include "screens/GamePanel.h"
#include "screens/MergeRewardPanel.h"
#include "screens/NewUserWindowPanel.h"
#include "screens/PausePanel.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
// Where a pop-up keeps its close button.
ch::Node* closeButtonOf(ch::Node* popUp) {
    for (const char* path : {"Window/CloseButton", "content/CloseButton", "CloseButton"})
        if (ch::Node* b = popUp->find(path); b && b->activeInHierarchy() && b->button()) return b;
    return nullptr;
}
void press(ch::Node* button) {
    if (!button || !button->button() || !button->button()->interactable) return;
    auto handlers = button->button()->onClick;
    for (auto& h : handlers) h();
}
}  // namespace

void UIManager::awake() {
    OneInstance::awake();
}

void UIManager::onDestroy() {
    OneInstance::onDestroy();
}

void UIManager::start() {
    if (screens::guideFinished(engine())) screens::setActive(homePanel, true);
    // The daily check-in pop-up comes with the check-in screens.
}

void UIManager::onDisable() {
    node()->destroy();
}

void UIManager::showGamePanel(Done finish) {
    screens::setActive(gamePanel, true);
    if (screens::guideFinished(engine())) showTapToPlay();
    ch::Node* titleBar =
        GamePanel::instance(engine()) ? GamePanel::instance(engine())->TitleBar : nullptr;
    if (TweenAniController::instance(engine()))
        TweenAniController::instance(engine())->CutToGame(titleBar, std::move(finish));
    else if (finish)
        finish();
}

void UIManager::hideGamePanel(Done finish) {
    if (GamePanel::instance(engine())) GamePanel::instance(engine())->hideButtons();
    removeBubble();
    ch::Node* panel = gamePanel;
    auto done = [panel, finish] {
        screens::setActive(panel, false);
        if (finish) finish();
    };
    ch::Node* titleBar =
        GamePanel::instance(engine()) ? GamePanel::instance(engine())->TitleBar : nullptr;
    if (TweenAniController::instance(engine()))
        TweenAniController::instance(engine())->CutToMain(titleBar, done);
    else
        done();
}

void UIManager::showTapToPlay() {
    if (GamePanel::instance(engine()))
        screens::setActive(GamePanel::instance(engine())->tapToPlay, true);
}

void UIManager::showTapToPlay2() {
    if (GamePanel::instance(engine()))
        screens::setActive(GamePanel::instance(engine())->tapToPlay2, true);
}

void UIManager::showPausePanel() {
    screens::playUISound(engine(), AudioClipName::Puzzle_PopUP);
    screens::setActive(pausePanel, true);
}

void UIManager::showGameOverPanel() {
    screens::playUISound(engine(), AudioClipName::Puzzle_PopUP);
    screens::setActive(gameOverPanel, true);
    if (gameOverPanel)
        if (auto* g = gameOverPanel->getBehaviour<GameOverPanel>())
            g->onShow(GameDataManager::instance(engine())
                          ? GameDataManager::instance(engine())->score
                          : 0);
}

void UIManager::showRevivePanel() {
    screens::playUISound(engine(), AudioClipName::Puzzle_PopUP);
    screens::setActive(revivePanel, true);
}

void UIManager::showClockSkillPanel() {
    if (CubeManager::instance(engine())) CubeManager::instance(engine())->timePause();
    screens::setActive(ClockSkillPanel, true);
}

void UIManager::showKnifeSkillPanel() {
    if (CubeManager::instance(engine())) CubeManager::instance(engine())->timePause();
    screens::setActive(KnifeSkillPanel, true);
}

void UIManager::showRatePanel() {
    screens::setActive(RatePanel, true);
}

void UIManager::showBoomSkillPanel() {
    screens::setActive(boomSkillPanel, true);
}

void UIManager::showNewUserWindowPanel(Done finish) {
    if (!newUserWindow) return;
    if (auto* w = newUserWindow->getBehaviour<NewUserWindowPanel>()) w->finish = std::move(finish);
    newUserWindow->setActive(true);
    if (ch::Node* window = newUserWindow->find("Window"))
        if (auto* tac = TweenAniController::instance(engine())) tac->PopUpShow(window, nullptr);
}

// The puzzle, cash reward and item shop screens come with their own work; until then the
// game goes on as if they had been closed at once.
void UIManager::ShowPuzzleRewardPanel(int) {}
void UIManager::ShowCashRewardPanel(int, int) {}

void UIManager::ShowMergeRewardPanel(int number, int gold_num) {
    if (!mergeRewardPanel) return;
    screens::setActive(mergeRewardPanel, true);
    if (auto* panel = mergeRewardPanel->getBehaviour<MergeRewardPanel>())
        panel->onShow(number, gold_num);
}
void UIManager::ShowRobloxPuzzleRewardPanel() {}

bool UIManager::anyPopUpActive() const {
    if (!WindowGroup) return false;
    for (ch::Node* c : WindowGroup->children())
        if (c->activeSelf() && !c->destroyed()) return true;
    return false;
}

ch::Node* UIManager::topPopUp() const {
    if (!WindowGroup) return nullptr;
    ch::Node* top = nullptr;
    for (ch::Node* c : WindowGroup->children())
        if (c->activeSelf() && !c->destroyed()) top = c;
    return top;
}

bool UIManager::escape() {
    if (ch::Node* top = topPopUp()) {
        if (ch::Node* close = closeButtonOf(top)) {
            press(close);
            return true;
        }
        return false;
    }
    if (screens::active(levelChoosePanel)) {
        if (ch::Node* close = levelChoosePanel->find("CloseButton")) {
            press(close);
            return true;
        }
    }
    if (GamePanel::instance(engine()) && screens::active(gamePanel)) {
        // In a game Escape only ever pauses (during the guide or before tap-to-play it does
        // nothing): it never leaves a game.
        ch::Node* pause = GamePanel::instance(engine())->PauseButton;
        if (pause && pause->activeInHierarchy()) press(pause);
        return true;
    }
    return false;
}

// Bubbles.

ch::Node* UIManager::makeBubble(const std::string& type) {
    if (!bubbleTemplate || !gamePanel) return nullptr;
    ch::Node* bubble = bubbleTemplate(gamePanel);
    if (!bubble) return nullptr;
    if (auto* fly = bubble->getBehaviour<FlyScript>()) fly->flyInit(type);
    bubble->setActive(true);
    return bubble;
}

void UIManager::showCashBubble() {
    cashBubbleTime = 0;
    startCashCountdown();
}

void UIManager::startCashCountdown() {
    if (!isActiveAndEnabled()) return;
    if (nowCashBubble) return;
    auto id = std::make_shared<ch::TimerId>();
    *id = every(1.0, [this, id] {
        if (nowCashBubble) {
            stopTimer(*id);
            return;
        }
        ++cashBubbleTime;
        if (cashBubbleTime < boardcfg::toInt(boardcfg::init(engine()).cash_bubble_time, 90)) return;
        stopTimer(*id);
        std::erase(countdowns_, *id);
        if (!nowCashBubble && screens::active(gamePanel)) nowCashBubble = makeBubble("cash");
    });
    countdowns_.push_back(*id);
}

void UIManager::PauseBubble() {
    for (ch::Node* b : {nowCashBubble, nowBoomBubble})
        if (b)
            if (auto* fly = b->getBehaviour<FlyScript>()) fly->flyPause();
    for (ch::TimerId id : countdowns_) stopTimer(id);
    countdowns_.clear();
}

void UIManager::ResumeBubble() {
    for (ch::Node* b : {nowCashBubble, nowBoomBubble})
        if (b)
            if (auto* fly = b->getBehaviour<FlyScript>()) fly->flyResume();
    for (ch::TimerId id : countdowns_) stopTimer(id);
    countdowns_.clear();
    startCashCountdown();
}

void UIManager::removeBubble() {
    for (ch::Node** b : {&nowCashBubble, &nowBoomBubble}) {
        if (*b) (*b)->destroy();
        *b = nullptr;
    }
    for (ch::TimerId id : countdowns_) stopTimer(id);
    countdowns_.clear();
}

void UIManager::showBoomBubble() {
    if (nowBoomBubble) return;
    if (CubeManager::instance(engine())) CubeManager::instance(engine())->initBoomNoFlyTime();
    nowBoomBubble = makeBubble("boom");
    if (!nowBoomBubble || SaveDataManger::of(engine()).GetBool(Config::sg_isNoFirstBoom)) return;
    ch::Node* bubble = nowBoomBubble;
    after(5.0, [this, bubble] {
        if (nowBoomBubble != bubble) return;
        screens::setActive(boomNewUserMask, true);
        if (CubeManager::instance(engine())) CubeManager::instance(engine())->timePause();
        if (auto* fly = bubble->getBehaviour<FlyScript>()) screens::setActive(fly->hand, true);
    });
}

void UIManager::hideBoomNewUserMask() {
    screens::setActive(boomNewUserMask, false);
}

void UIManager::TipEffect(const std::string& des) {
    if (IsPlayingTip || !TipText) return;
    IsPlayingTip = true;
    screens::setText(TipText->find("Label") ? TipText->find("Label") : TipText, des);
    TipText->setActive(true);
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
