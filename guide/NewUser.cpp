/*
 * Runs the new-player guide as a chain of step hints, of which stepCount_ names the current one.
 * start shows the first; after that the calls of GuideOutlet drive it: hideStep and showStep take
 * the current hint away and bring it back, nextStep moves on, and moving past the last step leads
 * to finishNewUser. Finishing can take two calls: the first closes the guide and stores that, and
 * if a celebration is shown, a second call opens free play. finished_ and celebrating_ tell these
 * calls apart.
 */
#include "guide/NewUser.h"

#include "backend/Tuning.h"
#include "board/CubeCreate.h"
#include "board/CubeManager.h"
#include "engine/Node.h"
#include "guide/NewPlay.h"
#include "guide/NewPlaySkill.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
// Steps count from 0, so 5 is the sixth hint.
constexpr int kLastStep = 5;
}

void NewUser::awake() {
    OneInstance::awake();
}
void NewUser::onDestroy() {
    OneInstance::onDestroy();
}

// Null outside the list: after the last step stepCount_ is 6, one past the six hints.
ch::Node* NewUser::step(int i) const {
    return i >= 0 && i < static_cast<int>(stepObjList.size()) ? stepObjList[static_cast<size_t>(i)]
                                                              : nullptr;
}

// All hints are switched off first, so a player who has finished the guide sees none of them.
void NewUser::start() {
    for (ch::Node* s : stepObjList) screens::setActive(s, false);
    if (screens::guideFinished(engine())) return;
    showStep();
    screens::postAttribution(engine(), EVENT_ID::guide_step, {"1", "操作引导开始"});
}

void NewUser::showStep() {
    if (finished_ || screens::guideFinished(engine())) return;
    ch::Node* s = step(stepCount_);
    if (!s) return;
    // True only when hideStep took this same step away and no nextStep followed: the move was not
    // made, so the hint is shown again with its refusal.
    const bool cameBack = hiddenStep_ == stepCount_;
    hiddenStep_ = -1;
    // A hint already showing is left as it is, without a refusal.
    if (s->activeSelf()) return;
    s->setActive(true);
    if (cameBack)
        if (auto* hint = s->getBehaviour<NewPlay2>()) hint->refuse();
}

void NewUser::hideStep() {
    screens::setActive(step(stepCount_), false);
    hiddenStep_ = stepCount_;
}

void NewUser::refuse() {
    if (ch::Node* s = step(stepCount_); s && s->activeInHierarchy())
        if (auto* hint = s->getBehaviour<NewPlay2>()) hint->refuse();
}

void NewUser::nextStep() {
    screens::setActive(step(stepCount_), false);
    // The move was made, so the next showStep must not treat the step as one that came back.
    hiddenStep_ = -1;
    ++stepCount_;
    if (stepCount_ > kLastStep) {
        finishNewUser();
        return;
    }
    // The step number is kept for the delayed call. If the guide moves on or finishes within the
    // half second, the numbers differ or finished_ is set, and the old hint stays hidden.
    const int shown = stepCount_;
    after(0.5, [this, shown] {
        if (shown != stepCount_ || finished_) return;
        ch::Node* s = step(shown);
        screens::setActive(s, true);
        // The last hint carries two wordings, and exactly one is switched on, depending on whether
        // the board has cash cubes.
        if (shown == kLastStep && s) {
            const bool pie = tuning::cashCubes(engine());
            screens::setActive(s->find("NewWord_6_cash"), pie);
            screens::setActive(s->find("NewWord_6"), !pie);
        }
    });
}

void NewUser::finishNewUser() {
    // The closing celebration calls this when it is done: free play opens.
    if (celebrating_) {
        // This case is tested before finished_, which the first call has already set; in the other
        // order the second call would return early and free play would not open.
        celebrating_ = false;
        openFreePlay();
        return;
    }
    if (finished_ || screens::guideFinished(engine())) return;
    // Set before the rest, so a repeated call or a step still waiting in nextStep does nothing.
    finished_ = true;
    if (CubeManager* board = CubeManager::instance(engine())) {
        board->timePause();
        // Stays set through the celebration and the title bar's slide; openFreePlay clears it.
        board->guideClosing = true;
    }
    for (ch::Node* s : stepObjList) screens::setActive(s, false);
    screens::setActive(celebration, false);
    screens::setActive(skipButton, false);
    // Finished before anything is shown: a player who quits during the celebration or the
    // title bar's slide never plays the guide again.
    const bool apple = screens::cashHidden(engine());
    screens::sendEvent(engine(), 1100);
    if (!apple) screens::postAttribution(engine(), EVENT_ID::guide_step, {"2", "操作引导结束"});
    screens::postAttribution(
        engine(), EVENT_ID::stage_start,
        {std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_allstart))});
    screens::sendEvent(engine(), 1003);
    if (apple) screens::postAttribution(engine(), EVENT_ID::guide_step, {"2", "操作引导结束"});
    SaveDataManger::of(engine()).SetBool(Config::Sg_new_user, true);
    // The last move earns the celebration; the skip button goes straight to free play.
    if (stepCount_ > kLastStep && celebration) {
        // Set before the celebration is activated, so its call back is taken as the second one. A
        // skip at step 2 leaves stepCount_ at 2 and passes this by, as does a scene with no
        // celebration.
        celebrating_ = true;
        celebration->setActive(true);
        return;
    }
    openFreePlay();
}

void NewUser::openFreePlay() {
    // Runs once the title bar is down, or at once when there is no animation controller, so free
    // play opens either way.
    auto done = [this] {
        if (CubeManager* board = CubeManager::instance(engine())) board->guideClosing = false;
        screens::setActive(pauseButton, true);
        screens::setActive(upButton, true);
        if (upButton) upButton->localScale = {0.667f, 0.667f, 1};
        if (!screens::cashHidden(engine())) {
            screens::setActive(cashButton, true);
            if (cashButton) cashButton->localScale = {0.667f, 0.667f, 1};
            screens::setActive(dailyBonusButton, true);
            if (dailyBonusButton) dailyBonusButton->localScale = {0.667f, 0.667f, 1};
        }
        if (auto* create = CubeCreate::instance(engine())) create->addNewCubeItem();
        if (auto* ui = UIManager::instance(engine())) ui->showCashBubble();
        GameOutlets::of(engine()).taskTip->showInitTips();
    };
    if (auto* tac = TweenAniController::instance(engine()))
        tac->TitleBarDown(titleBar, done);
    else
        done();
}

void NewUser::showKnifeSkillPanel() {
    if (UIManager* ui = UIManager::instance(engine())) ui->open<KnifeSkillGuide>();
}

void NewUser::showClockSkillPanel() {
    if (UIManager* ui = UIManager::instance(engine())) ui->open<ClockSkillGuide>();
}
