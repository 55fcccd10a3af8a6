/*
 * Shows the cube and gold of a merge and pays the gold out. open() fills the card and keeps the
 * number and amount, which the buttons later pass to collect(), plain or multiplied. collect()
 * sends a top cube flying, stores the whole payout and closes, and the coins then fly from the
 * closing callback. The flying cube hangs from the screen root, so it does not depend on the card.
 */
#include "rewards/MergeRewardPanel.h"

#include <string>

#include "board/CubeManager.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "kinds/CubeNumbers.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"

void MergeRewardPanel::open(int number, int goldAmount) {
    if (numberImage && numberImage->image()) {
        const CubeManager* cm = CubeManager::instance(engine());
        // Numbers start at 1 and the sprite list at 0, so 25 takes entry 24. A number outside the
        // list leaves the picture as it was.
        if (cm && number >= 1 && number <= static_cast<int>(cm->cubeSpriteList.size()))
            numberImage->image()->picture = cm->cubeSpriteList[static_cast<size_t>(number - 1)];
        // flyCube hides the picture when a top cube leaves, so it has to be shown again for the
        // next reward.
        screens::setActive(numberImage, true);
    }
    screens::setActive(gold, false);
    screens::setActive(goldImage, true);
    screens::setText(rewardGoldText, "+" + std::to_string(goldAmount));
    // An amount of 50 reads "+50" on the card and 350 on the video button, the sum that the video
    // pays.
    screens::setText(adButtonText, std::to_string(goldAmount * kVideoMultiplier));
    nowNumber = number;
    gold_number = goldAmount;
    // Comes last so that the pop-up opens with its texts and amounts already in place.
    PopUp::open();
}

void MergeRewardPanel::onShown() {
    if (!lightImage) return;
    screens::turnForever(engine(), lightImage, 4);
}

void MergeRewardPanel::onDisable() {
    // Ends the endless turn started in onShown.
    if (lightImage) engine().tweens().killTarget(lightImage);
}

void MergeRewardPanel::bind() {
    onPress(normalButton, [this] { collect(gold_number); });
    onPress(adButton, [this] {
        playRewardVideo(
            engine(),
            [this] {
                // The video can finish after the pop-up has begun to close or has left the screen;
                // nothing more is collected then.
                if (closing() || !node()->activeInHierarchy()) return;
                screens::playUISound(engine(), AudioClipName::Puzzle_Ad_coin);
                collect(gold_number * kVideoMultiplier);
            },
            nowNumber == kHighestNumber ? "11" : "10");
    });
}

// The whole reward is stored at the tap; the pop-up closes, then the coins fly to the gold
// counter, which counts up one gold as each lands. The game resumes while they fly.
void MergeRewardPanel::collect(int coins) {
    if (closing()) return;
    // Runs before close(), while the picture still stands where the copy must start, and before
    // the check for gold, so a top cube flies even when there is nothing to pay.
    if (nowNumber == kHighestNumber) flyCube();
    ch::Engine& e = engine();
    GameDataManager* data = GameDataManager::instance(e);
    if (!data || coins <= 0) {
        close();
        return;
    }
    const int payout = data->addGoldFlying(coins, "merge_reward");
    ch::Node* from = gold;
    // The callback holds copies and not the panel, because it runs as part of closing.
    close([coins, from, payout, &e] {
        TweenAniController* tac = TweenAniController::instance(e);
        UIManager* ui = UIManager::instance(e);
        auto land = [&e, payout](int share) {
            if (GameDataManager* d = GameDataManager::instance(e)) d->landGold(payout, share);
        };
        // Each landing coin pays 1, so 50 coins bring the counter up by 50. Without the animator
        // or the game's UI, the whole sum lands at once.
        if (tac && ui)
            tac->GoldMove(coins, from, ui->gold, [land] { land(1); });
        else
            land(coins);
    });
}

// A copy of the cube picture leaves the pop-up for the game screen, turning and shrinking.
void MergeRewardPanel::flyCube() {
    if (!numberImage || !numberImage->image()) return;
    ch::Node* root = screenRoot ? screenRoot : node();
    ch::Node* copy = root->addChild("FlyingCube");
    copy->addImage() = *numberImage->image();
    // Taps pass through the copy to the screen below it.
    copy->image()->raycastTarget = false;
    const float rootScale = root->lossyScale().x;
    // Dividing by the root's scale keeps the size seen on screen: a picture at world scale 0.8
    // under a root at 0.5 gets a local scale of 1.6. A root scale of 0 would divide by zero, so
    // the factor is 1 then.
    copy->localScale = numberImage->lossyScale() * (rootScale != 0 ? 1 / rootScale : 1);
    copy->setWorldPosition(numberImage->worldPosition());
    screens::setActive(numberImage, false);
    // With no target the copy turns and shrinks on the spot.
    const ch::Vec3 to = gamePanel ? gamePanel->worldPosition() : copy->worldPosition();
    const ch::Vec3 from = copy->worldPosition();
    auto& tw = engine().tweens();
    tw.rotate(copy, copy->localRotation - 360, 1);
    // X and Y have tweens of their own with different easings, which bends the path. Each one
    // reads the current position and changes its own axis, so neither undoes the other.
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
    // The moves last 1 s as well, so the copy is destroyed as it arrives. A picture 170 wide ends
    // about 40 wide.
    tw.scale(copy, copy->localScale * 0.233f, 1).onComplete([copy] { copy->destroy(); });
}

using namespace ui;

ch::Node* MergeRewardPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* mp = p->addBehaviour<MergeRewardPanel>();
    ch::Node* w = popUpCard(p, {580, 720}, "Great merge!", colors::blue);
    mp->Window = w;
    mp->lightImage = image(w, "lightImage", "ui/glow", {0, 150}, {360, 360}, colors::gold);
    mp->numberImage = image(w, "numberImage", "cube_10", {0, 150}, {170, 170});
    ch::Node* reward = group(w, "Reward", {0, -10});
    mp->goldImage = image(reward, "goldImage", "icon/coin", {-70, 0}, {72, 72});
    mp->gold = group(reward, "gold", {-70, 0});
    mp->rewardGoldText = text(reward, "rewardGoldText", "+0", {30, 0}, 48, colors::ink);
    // The video button shows what it pays: seven times the gold.
    mp->adButton = button(w, "adButton", "ui/pill_button", {0, -140}, {420, 110}, colors::magenta);
    image(mp->adButton, "Icon", "icon/video", {-130, 3}, {66, 66});
    mp->adButtonText = text(mp->adButton, "adButtonText", "0", {10, 3}, 42);
    image(mp->adButton, "Coin", "icon/coin", {110, 3}, {60, 60});
    mp->normalButton =
        labelButton(w, "normalButton", "Collect", {0, -265}, {420, 100}, colors::green);
    mp->screenRoot = context.canvas;
    // A top cube flies to the title bar's counter when there is one, otherwise to the game panel
    // itself.
    ch::Node* count = context.gamePanel ? context.gamePanel->find("TitleBar/Count25") : nullptr;
    mp->gamePanel = count ? count : context.gamePanel;
    return p;
}
