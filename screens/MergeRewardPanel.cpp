/*
 * Shows the reward for a merged number and pays it out. Enabling the panel pauses the game and
 * animates it in, while onShow supplies the number and the gold. Both buttons end in collect, with
 * the plain or the multiplied amount; it hides the pop-up, pays and resumes the game. closing_
 * lets one payment through per opening.
 */
#include "screens/MergeRewardPanel.h"

#include <string>

#include "ads/ADManager.h"
#include "board/CubeManager.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "screens/UIManager.h"
#include "storage/CubeNumbers.h"

void MergeRewardPanel::onEnable() {
    closing_ = false;
    screens::playUISound(engine(), AudioClipName::Puzzle_Reward);
    ch::Node* light = lightImage;
    ch::Engine& e = engine();
    // Captures the light and the engine, not the panel. A full turn at even speed ends where it
    // began, so the endless loop has no visible jump.
    auto spin = [light, &e] {
        if (!light) return;
        e.tweens()
            .rotate(light, light->localRotation - 360, 4)
            .setEase(ch::Ease::Linear)
            .setLoops(-1)
            .setTarget(light);
    };
    if (TweenAniController* tac = TweenAniController::instance(e))
        tac->PopUpShow(Content, spin);
    else
        spin();
    // Paired with timeResume in collect; closing the panel another way would leave the game
    // paused.
    if (CubeManager* cm = CubeManager::instance(e)) cm->timePause();
}

void MergeRewardPanel::onDisable() {
    // The spin never ends by itself, and without this every opening would add another to the same
    // light.
    if (lightImage) engine().tweens().killTarget(lightImage);
}

void MergeRewardPanel::onShow(int number, int goldAmount) {
    if (numberImage && numberImage->image()) {
        const CubeManager* cm = CubeManager::instance(engine());
        // Numbers count from 1 and the list from 0, so number 1 takes entry 0. Outside the list
        // the previous picture stays.
        if (cm && number >= 1 && number <= static_cast<int>(cm->cubeSpriteList.size()))
            numberImage->image()->picture = cm->cubeSpriteList[static_cast<size_t>(number - 1)];
        // flyCube hides the picture, so it has to be shown again here.
        screens::setActive(numberImage, true);
    }
    screens::setActive(gold, false);
    screens::setActive(goldImage, true);
    screens::setText(rewardGoldText, "+" + std::to_string(goldAmount));
    screens::setText(adButtonText, std::to_string(goldAmount * kVideoMultiplier));
    // The buttons and collect read these two later, so onShow must run before a press can count.
    nowNumber = number;
    gold_number = goldAmount;
}

void MergeRewardPanel::start() {
    screens::onClick(normalButton, [this] {
        if (closing_) return;
        collect(gold_number);
    });
    screens::onClick(adButton, [this] {
        if (closing_) return;
        playRewardVideo(
            engine(),
            [this] {
                // The panel may have been closed while the video ran; paying then would reward the
                // same merge twice.
                if (closing_ || !node()->activeInHierarchy()) return;
                screens::playUISound(engine(), AudioClipName::Puzzle_Ad_coin);
                collect(gold_number * kVideoMultiplier);
            },
            nowNumber == kHighestNumber ? "11" : "10");
    });
}

// Closes the pop-up, then flies the coins to the gold counter, one gold each as it lands;
// the game resumes while they fly.
void MergeRewardPanel::collect(int coins) {
    closing_ = true;
    // Runs before the pop-up hides, while the picture still has its full size and position to
    // copy.
    if (nowNumber == kHighestNumber) flyCube();
    ch::Engine& e = engine();
    auto done = [this, coins, &e] {
        TweenAniController* tac = TweenAniController::instance(e);
        UIManager* ui = UIManager::instance(e);
        // If there is nobody to fly the coins, or none to fly, the whole sum is added in one call.
        if (tac && ui && coins > 0)
            tac->GoldMove(coins, gold, ui->gold, [&e] {
                if (GameDataManager* data = GameDataManager::instance(e)) data->addGold(1);
            });
        else if (GameDataManager* data = GameDataManager::instance(e))
            data->addGold(coins);
        // The coins may still be in the air here, which is why their callback holds the engine and
        // not this panel.
        node()->setActive(false);
        if (CubeManager* cm = CubeManager::instance(e)) cm->timeResume();
    };
    if (TweenAniController* tac = TweenAniController::instance(e))
        tac->PopUpHide(Content, done);
    else
        done();
}

// A copy of the cube picture leaves the pop-up for the game screen, turning and shrinking.
void MergeRewardPanel::flyCube() {
    if (!numberImage || !numberImage->image()) return;
    // screenRoot is preferred because a copy under this panel would vanish when the panel is
    // switched off.
    ch::Node* root = screenRoot ? screenRoot : node();
    ch::Node* copy = root->addChild("FlyingCube");
    copy->addImage() = *numberImage->image();
    copy->image()->raycastTarget = false;
    const float rootScale = root->lossyScale().x;
    // Dividing by the root's scale keeps the size on screen: a picture at world scale 0.6 under a
    // root of 0.5 gets a local scale of 1.2.
    copy->localScale = numberImage->lossyScale() * (rootScale != 0 ? 1 / rootScale : 1);
    copy->setWorldPosition(numberImage->worldPosition());
    screens::setActive(numberImage, false);
    const ch::Vec3 to = gamePanel ? gamePanel->worldPosition() : copy->worldPosition();
    const ch::Vec3 from = copy->worldPosition();
    auto& tw = engine().tweens();
    tw.rotate(copy, copy->localRotation - 360, 1);
    // x and y run as separate tweens with different easing, which bends the path. Each callback
    // changes its own axis and keeps the other as it stands.
    tw.valueFromTo(
          from.x, to.x,
          [copy](float x) {
              ch::Vec3 p = copy->worldPosition();
              p.x = x;
              copy->setWorldPosition(p);
          },
          1)
        .setEase(ch::Ease::OutCubic)
        .setTarget(copy);
    tw.valueFromTo(
          from.y, to.y,
          [copy](float y) {
              ch::Vec3 p = copy->worldPosition();
              p.y = y;
              copy->setWorldPosition(p);
          },
          1)
        .setEase(ch::Ease::InOutCubic)
        .setTarget(copy);
    // Shrinks to under a quarter of the starting size in the same second as the flight, then
    // removes the copy, which nothing else owns up to.
    tw.scale(copy, copy->localScale * 0.233f, 1).onComplete([copy] { copy->destroy(); });
}
