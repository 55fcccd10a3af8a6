/*
 * Runs a pop-up from activation to hiding. Making the node active leads to onEnable, which plays
 * the sound, pauses the clock, calls onOpen and animates the card, with onShown last. Both ways of
 * closing meet in closeWith, where closing_ blocks a second close and button presses until the
 * next onEnable clears it.
 */
#include "screens/PopUp.h"

#include "board/CubeManager.h"
#include "engine/Node.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "screens/UIManager.h"

void PopUp::awake() {
    if (UIManager* ui = UIManager::instance(engine())) ui->registerPopUp(this);
}

void PopUp::onDestroy() {
    if (UIManager* ui = UIManager::instance(engine())) ui->unregisterPopUp(this);
}

void PopUp::open() {
    node()->setActive(true);
}

void PopUp::onEnable() {
    closing_ = false;
    const Traits t = traits();
    if (t.openSound) screens::playUISound(engine(), *t.openSound);
    if (t.pausesClock)
        if (CubeManager* cm = CubeManager::instance(engine())) cm->timePause();
    onOpen();
    TweenAniController* tac = t.animated ? TweenAniController::instance(engine()) : nullptr;
    if (tac && Window)
        tac->PopUpShow(Window, [this] { onShown(); });
    else
        onShown();
}

void PopUp::start() {
    if (CloseButton) onPress(CloseButton, [this] { onCloseButton(); });
    bind();
}

bool PopUp::close(Done then) {
    return closeWith(std::move(then), true);
}

bool PopUp::closeLeavingClock(Done then) {
    return closeWith(std::move(then), false);
}

bool PopUp::closeWith(Done then, bool resumeClock) {
    if (closing_) return false;
    closing_ = true;
    const Traits t = traits();
    // The clock resumes before `then` runs, so a `then` that opens another pop-up can pause it
    // again without this one undoing that.
    auto hidden = [this, then = std::move(then), resume = resumeClock && t.pausesClock] {
        node()->setActive(false);
        if (resume)
            if (CubeManager* cm = CubeManager::instance(engine())) cm->timeResume();
        if (then) then();
    };
    TweenAniController* tac = t.animated ? TweenAniController::instance(engine()) : nullptr;
    if (tac && Window)
        tac->PopUpHide(Window, std::move(hidden));
    else
        hidden();
    return true;
}

void PopUp::escape() {
    if (!CloseButton || !CloseButton->activeInHierarchy() || !CloseButton->button() ||
        !CloseButton->button()->interactable)
        return;
    // Runs over a copy, since a handler may change the button's own list during the loop.
    auto handlers = CloseButton->button()->onClick;
    for (auto& h : handlers) h();
}

void PopUp::onPress(ch::Node* button, Done action) {
    screens::onClick(button, [this, action = std::move(action)] {
        // Tested at the moment of the press, not when the button is bound.
        if (!closing_) action();
    });
}
