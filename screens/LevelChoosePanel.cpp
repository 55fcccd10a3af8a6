/*
 * Lets the player pick a starting maximum and launches the game with it. Each opening resets the
 * cards and flies them in; clickLevel moves the selection, and startAction goes to startGame
 * directly or by way of a rewarded video. startGame plays the exit, then fades home and sets up
 * the board. leaving_ blocks further input from the start of the exit until the next opening, and
 * positions_ holds the cards' resting places between the two animations.
 */
#include "screens/LevelChoosePanel.h"

#include "board/CubeManager.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/GetSystemData.h"
#include "storage/SaveDataManger.h"

namespace {
// In card order. indexOf and the level list in build repeat these numbers, so a change has to
// reach all three.
constexpr int kLevels[3] = {5, 10, 15};
constexpr float kCardScale = 0.7f;
}  // namespace

void LevelChoosePanel::awake() {
    OneInstance::awake();
}
void LevelChoosePanel::onDestroy() {
    OneInstance::onDestroy();
}

// The comparison is strict: level 10 opens at a best number of 11, not 10. A test build's isTest
// opens every card.
bool LevelChoosePanel::isOpen(int level) const {
    if (level == 5) return true;
    if (const auto* system = GetSystemData::instance(engine()); system && system->isTest)
        return true;
    return SaveDataManger::of(engine()).GetInt(Config::Sg_max_number) > level;
}

void LevelChoosePanel::onEnable() {
    leaving_ = false;
    // The first opening selects 5; later ones keep the card chosen last time.
    if (!shown_) {
        shown_ = true;
        select_type = 5;
        select_light = light_brand[0];
    }
    for (int i = 0; i < 3; ++i) {
        const bool open = isOpen(kLevels[i]);
        screens::setActive(lock[i], !open);
        screens::setActive(level_text[i], open);
        if (body[i] && body[i]->image()) body[i]->image()->floatParams["_Gary"] = open ? -1 : 1;
        // All highlights go off here, and bringIn lights the selected one again.
        screens::setActive(light_brand[i], false);
    }
    auto& tw = engine().tweens();
    for (int i = 0; i < 3; ++i) {
        ch::Node* card = brand[i];
        if (!card) continue;
        // Tweens left from an earlier opening are stopped first, or they would write over the zero
        // scale and alpha set below.
        tw.killTarget(card);
        if (!card->canvasGroup()) card->addCanvasGroup();
        positions_[i] = card->localPosition;
        card->localScale = {0, 0, 1};
        card->canvasGroup()->alpha = 0;
    }
    screens::setActive(mask, true);
    if (startButton) startButton->localScale = {0, 0, 1};
    auto bringIn = [this, &tw] {
        screens::setActive(Text, select_type == 5);
        screens::setActive(adText, select_type != 5);
        screens::setActive(startVideoIcon, select_type != 5);
        screens::setActive(select_light, true);
        if (startButton) tw.scale(startButton, {1, 1, 1}, 0.2).setTarget(startButton);
        for (int i = 0; i < 3; ++i) {
            ch::Node* card = brand[i];
            if (!card) continue;
            // The cards start 0.1 s apart, so the third ends at 0.7 s. Each rises 160 to its
            // place: a card resting at y 60 sets off from -100.
            const double delay = 0.1 * i;
            const ch::Vec3 target = positions_[i];
            card->localPosition.y = target.y - 160;
            tw.scale(card, {kCardScale, kCardScale, 1}, 0.5).setDelay(delay).setTarget(card);
            tw.fade(card, 1, 0.5).setDelay(delay).setTarget(card);
            tw.anchorMove(card, {target.x, target.y}, 0.5)
                .setEase(ch::Ease::InOutBack, 2)
                .setDelay(delay)
                .setTarget(card);
        }
    };
    // The home's play button shrinks away first and the cards follow; it stays at zero size until
    // this panel is closed or home refreshes.
    if (play)
        tw.scale(play, {0, 0, 1}, 0.1).onComplete(bringIn);
    else
        bringIn();
}

void LevelChoosePanel::start() {
    for (int i = 0; i < 3; ++i) {
        screens::setText(level_text[i], std::to_string(kLevels[i]));
        const int level = kLevels[i];
        screens::onClick(brand[i], [this, level] { clickLevel(level); });
    }
    screens::onClick(startButton, [this] { startAction(); });
    screens::onClick(closeButton, [this] {
        if (leaving_) return;
        node()->setActive(false);
        // Home was never switched off, so its onEnable will not run and the size has to be
        // restored by hand.
        if (play) play->localScale = {0.67f, 0.67f, 1};  // the home's play button comes back
    });
}

void LevelChoosePanel::clickLevel(int type) {
    if (!isOpen(type) || type == select_type || leaving_) return;
    const bool video = type != 5;
    screens::setActive(Text, !video);
    screens::setActive(adText, video);
    screens::setActive(startVideoIcon, video);
    // Set at once for the new choice. startGame sets it again, which covers the preselected card
    // that was never clicked.
    if (auto* cm = CubeManager::instance(engine())) cm->nowMax = type;
    select_type = type;
    // select_light is the only record of which highlight is lit, so the old one goes off before
    // the pointer moves on.
    screens::setActive(select_light, false);
    select_light = light_brand[indexOf(type)];
    screens::setActive(select_light, true);
    ch::Node* card = brand[indexOf(type)];
    if (!card) return;
    auto& tw = engine().tweens();
    // A short pop: 0.7 up to 0.84, which is 1.2 times the resting scale, and back within 0.2 s.
    auto seq = tw.sequence();
    seq.append(tw.scale(card, {0.84f, 0.84f, 1}, 0.1));
    seq.append(tw.scale(card, {kCardScale, kCardScale, 1}, 0.1));
}

void LevelChoosePanel::startAction() {
    if (leaving_) return;
    if (select_type == 5) {
        startGame();
        return;
    }
    playRewardVideo(
        engine(), [this] { startGame(); }, "20");
}

void LevelChoosePanel::startGame() {
    if (leaving_) return;
    // Set before any animation, so a second press or a late video callback cannot start the game
    // twice.
    leaving_ = true;
    // The mask hides home; it goes now so that home is visible for its own fade.
    screens::setActive(mask, false);
    auto& tw = engine().tweens();
    if (startButton) {
        if (!startButton->canvasGroup()) startButton->addCanvasGroup();
        ch::Node* s = startButton;
        // The faded button gets its alpha back but stays at zero scale, ready for bringIn to grow
        // it next time.
        tw.fade(startButton, 0, 0.1).setDelay(0.05).onComplete([s] {
            s->canvasGroup()->alpha = 1;
            s->localScale = {0, 0, 1};
        });
    }
    const int level = select_type;
    auto go = [this, level] {
        node()->setActive(false);
        UIManager* ui = UIManager::instance(engine());
        ch::Node* home = ui ? ui->homePanel : nullptr;
        auto begin = [this, home, level] {
            screens::setActive(home, false);
            if (auto* ui = UIManager::instance(engine())) ui->showGamePanel(nullptr);
            if (CubeManager::instance(engine())) {
                CubeManager::instance(engine())->nowMax = level;
                CubeManager::instance(engine())->init();
            }
            if (auto* data = GameDataManager::instance(engine())) data->init();
        };
        // Home is faded only if it is showing; otherwise begin runs straight away.
        if (TweenAniController::instance(engine()) && home && home->activeSelf())
            TweenAniController::instance(engine())->FadeAnimation(home, 0, begin);
        else
            begin();
    };
    for (int i = 0; i < 3; ++i) {
        ch::Node* card = brand[i];
        if (!card) continue;
        const ch::Vec3 back = positions_[i];
        // The three cards leave together, and just the third one's completion calls go, so the
        // launch happens once.
        const bool last = i == 2;
        tw.fade(card, 0, 0.1).setTarget(card);
        tw.anchorMove(card, {card->localPosition.x, 0}, 0.15)
            .setTarget(card)
            .onComplete([card, back, last, go] {
                // The card must be back at its resting place before the next opening, because
                // onEnable reads positions_ from where the card stands.
                card->localPosition = back;
                card->localScale = {0, 0, 1};
                if (last) go();
            });
    }
}
