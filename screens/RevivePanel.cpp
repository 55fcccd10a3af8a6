/*
 * Offers to play on after a game has ended, for gold or for a video, and otherwise leads to game
 * over. onOpen refreshes the count and the price and settles canNormal, which the gold button
 * checks when pressed. Both paid ways close the card first and call CubeManager::revive once it is
 * hidden; the close button brings up the game over panel at that point instead.
 */
#include "screens/RevivePanel.h"

#include "ads/ADManager.h"
#include "backend/ConfigRecords.h"
#include "backend/Tuning.h"
#include "board/CubeManager.h"
#include "economy/GameDataManager.h"
#include "engine/Node.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

// Only displays the stored count; nothing in this panel lowers it.
void RevivePanel::showCount() {
    screens::setText(countText,
                     "Revives left: " + std::to_string(SaveDataManger::of(engine()).GetInt(
                                            Config::Sg_remaining_revivetime)));
}

void RevivePanel::onOpen() {
    showCount();
    screens::setText(priceText, tuning::init(engine()).revive_price);
    // Gold equal to the price is enough: at a price of 100, a player with 100 can pay and one with
    // 99 cannot.
    canNormal = SaveDataManger::of(engine()).GetInt(Config::Sg_gold) >=
                tuning::intOf(engine(), &Init::revive_price);
    // This changes only the look. The button can still be pressed, and it is the canNormal test in
    // bind that turns the press away.
    if (GoldButton && GoldButton->image())
        GoldButton->image()->floatParams["_Gary"] = canNormal ? -1 : 1;
    const ch::Color label = canNormal ? ch::Color{1, 1, 1, 1} : ch::Color{0.62f, 0.64f, 0.7f, 1};
    for (ch::Node* t : {GoldLabel, priceText})
        if (t && t->text()) t->text()->color = label;
}

void RevivePanel::bind() {
    onPress(VideoButton, [this] {
        playRewardVideo(
            engine(),
            [this] {
                // The close waits for the video to pay, so until then the offer stays open and
                // gold can still be chosen.
                close([this] {
                    showCount();
                    if (CubeManager* cm = CubeManager::instance(engine())) cm->revive();
                });
            },
            "12");
    });
    onPress(GoldButton, [this] {
        if (!canNormal) return;
        // The gold is taken only after the card is hidden. Presses are ignored from the start of
        // the close, so a quick second tap cannot charge twice.
        close([this] {
            if (GameDataManager* data = GameDataManager::instance(engine()))
                data->subGold(tuning::intOf(engine(), &Init::revive_price), "revive");
            if (CubeManager* cm = CubeManager::instance(engine())) cm->revive();
        });
    });
}

// Escape ends up here as well, because PopUp::escape runs the close button's handlers.
void RevivePanel::onCloseButton() {
    close([this] {
        if (UIManager* ui = UIManager::instance(engine())) ui->showGameOverPanel();
        if (ADManager* ads = ADManager::instance(engine())) ads->ShowInterStitialAd("10");
    });
}

using namespace ui;

ch::Node* RevivePanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* rp = p->addBehaviour<RevivePanel>();
    ch::Node* w = popUpCard(p, {580, 700}, "Keep going?", colors::magenta);
    rp->Window = w;
    image(w, "Heart", "icon/heart", {0, 180}, {150, 150}, colors::red);
    text(w, "Explain", "Shake the smallest cubes\noff the board and play on", {0, 60}, 30,
         colors::ink);
    rp->countText = text(w, "countText", "Revives left: 0", {0, -20}, 26, colors::inkSoft);
    rp->VideoButton = labelButton(w, "VideoButton", "Watch video", {0, -110}, {420, 110},
                                  colors::magenta, "icon/video");
    rp->GoldButton =
        button(w, "GoldButton", "ui/pill_button", {0, -235}, {420, 110}, colors::orange);
    image(rp->GoldButton, "Coin", "icon/coin", {-110, 3}, {70, 70});
    rp->GoldLabel = text(rp->GoldButton, "Label", "Revive", {40, 18}, 32);
    rp->priceText = text(rp->GoldButton, "Price", "0", {40, -20}, 28);
    rp->CloseButton = popUpClose(w, {580, 700});
    return p;
}
