/*
 * Runs one challenge offer from opening to its end. Opening starts a named 30-second timer, and
 * the offer then ends by Accept, by Refuse or by the timer. Each path leaves through
 * CLoseBtnClick, but refusing and timing out call ReviewChallenge on the cash manager first.
 */
#include "rewards/ChallengePanel.h"

#include "economy/CashDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/ScreenKit.h"
#include "screens/UiKit.h"

namespace {
constexpr const char* kTimeOutRoutine = "challengeTimeOut";
}

void ChallengePanel::onOpen() {
    if (AgreeBtn && AgreeBtn->button()) AgreeBtn->button()->interactable = true;
    screens::setActive(TimeOutText, false);
    // Stops a countdown left by an earlier opening, so that one timer at most runs for the offer
    // on screen.
    stopTimer(kTimeOutRoutine);
    after(
        kTimeOut, [this] { timeOut(); }, kTimeOutRoutine);
}

void ChallengePanel::onShown() {
    if (!lightImage) return;
    screens::turnForever(engine(), lightImage, 4);
}

// The glow turns without end, so it has to be stopped here. The tip is hidden as well, because
// timeOut takes a visible tip to mean that it has already run.
void ChallengePanel::onDisable() {
    if (lightImage) engine().tweens().killTarget(lightImage);
    if (TimeOutText) engine().tweens().killTarget(TimeOutText);
    screens::setActive(TimeOutText, false);
}

void ChallengePanel::bind() {
    // Accepting keeps the challenge as it stands.
    onPress(AgreeBtn, [this] { CLoseBtnClick(); });
    onPress(RefuseBtn, [this] {
        CashDataManager* cash = CashDataManager::instance(engine());
        // The event reports the cash held before ReviewChallenge runs, or 0 when there is no cash
        // manager.
        screens::sendEvent(engine(), 1513, std::to_string(cash ? cash->getCash() : 0));
        if (cash) cash->ReviewChallenge();
        CLoseBtnClick();
    });
}

void ChallengePanel::CLoseBtnClick(Done action) {
    close(std::move(action));
}

// The offer lapses: the tip rises from the middle of the screen, then the challenge ends.
void ChallengePanel::timeOut() {
    if (!TimeOutText || TimeOutText->activeSelf() || closing()) return;
    TimeOutText->setWorldPosition({0, 0, 0});
    TimeOutText->setActive(true);
    // The tip is set as the tween's target so that onDisable can kill the rise by that node.
    engine().tweens().move(TimeOutText, {0, 1.5f, 0}, 1).setTarget(TimeOutText).onComplete([this] {
        screens::setActive(TimeOutText, false);
        if (auto* cash = CashDataManager::instance(engine())) cash->ReviewChallenge();
        CLoseBtnClick();
    });
}

using namespace ui;

ch::Node* ChallengePanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* cp = p->addBehaviour<ChallengePanel>();
    ch::Node* w = popUpCard(p, {580, 660}, "Daily challenge", colors::purple);
    cp->Window = w;
    cp->lightImage = image(w, "lightImage", "ui/glow", {0, 140}, {340, 340}, colors::gold);
    image(w, "Trophy", "icon/crown", {0, 140}, {170, 170}, colors::gold);
    text(w, "Text", "Take on today's challenge?\nReach the target before\nthe time runs out.",
         {0, -35}, 32, colors::ink);
    cp->AgreeBtn = labelButton(w, "AgreeBtn", "Accept", {0, -180}, {400, 104}, colors::green);
    cp->RefuseBtn = button(w, "RefuseBtn", "ui/plain", {0, -278}, {300, 70}, {1, 1, 1, 0});
    text(cp->RefuseBtn, "Label", "No, thanks", {0, 0}, 32, colors::inkSoft);
    ch::Node* tip = group(p, "TimeOutText");
    image(tip, "Back", "ui/pill", {0, 0}, {420, 80}, {0.08f, 0.09f, 0.14f, 1});
    text(tip, "Label", "Time is up!", {0, 0}, 32);
    // Has to start hidden: timeOut returns at once when the tip is active.
    tip->setActive(false);
    cp->TimeOutText = tip;
    return p;
}
