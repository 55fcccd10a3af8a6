#include "screens/RevivePanel.h"

#include "ads/ADManager.h"
#include "backend/ConfigRecords.h"
#include "board/BoardConfig.h"
#include "board/CubeManager.h"
#include "economy/GameDataManager.h"
#include "engine/Node.h"
#include "screens/GamePanel.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
void popUpHide(ch::Engine& e, ch::Node* w, std::function<void()> then) {
    if (auto* tac = TweenAniController::instance(e))
        tac->PopUpHide(w, std::move(then));
    else
        then();
}
}  // namespace

// Revive.

void RevivePanel::onEnable() {
    closing_ = false;
    screens::setText(countText,
                     "Revives left: " + std::to_string(SaveDataManger::of(engine()).GetInt(
                                            Config::Sg_remaining_revivetime)));
    screens::setText(priceText, boardcfg::init(engine()).revive_price);
    if (TweenAniController::instance(engine()))
        TweenAniController::instance(engine())->PopUpShow(Window, nullptr);
    canNormal = SaveDataManger::of(engine()).GetInt(Config::Sg_gold) >=
                boardcfg::toInt(boardcfg::init(engine()).revive_price);
    if (GoldButton && GoldButton->image())
        GoldButton->image()->floatParams["_Gary"] = canNormal ? -1 : 1;
    const ch::Color label = canNormal ? ch::Color{1, 1, 1, 1} : ch::Color{0.62f, 0.64f, 0.7f, 1};
    for (ch::Node* t : {GoldLabel, priceText})
        if (t && t->text()) t->text()->color = label;
}

void RevivePanel::closeWindow(std::function<void()> then) {
    closing_ = true;
    popUpHide(engine(), Window, std::move(then));
}

void RevivePanel::start() {
    screens::onClick(VideoButton, [this] {
        if (closing_) return;
        playRewardVideo(
            engine(),
            [this] {
                closeWindow([this] {
                    screens::setText(
                        countText,
                        "Revives left: " + std::to_string(SaveDataManger::of(engine()).GetInt(
                                               Config::Sg_remaining_revivetime)));
                    node()->setActive(false);
                    if (CubeManager::instance(engine())) CubeManager::instance(engine())->revive();
                });
            },
            "12");
    });
    screens::onClick(GoldButton, [this] {
        if (closing_ || !canNormal) return;
        closeWindow([this] {
            if (GameDataManager::instance(engine()))
                GameDataManager::instance(engine())->subGold(
                    boardcfg::toInt(boardcfg::init(engine()).revive_price));
            node()->setActive(false);
            if (CubeManager::instance(engine())) CubeManager::instance(engine())->revive();
        });
    });
    screens::onClick(CloseButton, [this] {
        if (closing_) return;
        closeWindow([this] {
            node()->setActive(false);
            if (UIManager::instance(engine())) UIManager::instance(engine())->showGameOverPanel();
            if (ADManager* ads = ADManager::instance(engine())) ads->ShowInterStitialAd("10");
        });
    });
}

// Bomb offer.

void BoomSkillPanel::onEnable() {
    closing_ = false;
    const bool first = !SaveDataManger::of(engine()).GetBool(LiteralKeys::FirstBoom);
    if (first) SaveDataManger::of(engine()).SetBool(LiteralKeys::FirstBoom, true);
    screens::setActive(FreeButton, first);
    screens::setActive(VideoButton, !first);
    if (CubeManager::instance(engine())) CubeManager::instance(engine())->timePause();
    count_ = 7;
    screens::setText(timeText, "00:07");
    auto countDown = [this] {
        every(
            1.0,
            [this] {
                if (closing_) return;
                // The offer waits while its video plays: on a phone nothing runs meanwhile.
                if (ADManager* ads = ADManager::instance(engine()); ads && ads->videoPending())
                    return;
                --count_;
                screens::setText(timeText, "00:0" + std::to_string(std::max(0, count_)));
                if (count_ <= 0) {
                    stopTimer("countdown");
                    closeAndResume();
                }
            },
            "countdown");
    };
    if (TweenAniController::instance(engine()))
        TweenAniController::instance(engine())->PopUpShow(Window, countDown);
    else
        countDown();
}

void BoomSkillPanel::onDisable() {
    stopTimer("countdown");
}

void BoomSkillPanel::closeAndResume() {
    closing_ = true;
    popUpHide(engine(), Window, [this] {
        node()->setActive(false);
        if (CubeManager::instance(engine())) CubeManager::instance(engine())->timeResume();
    });
}

void BoomSkillPanel::accept() {
    if (closing_) return;
    closing_ = true;
    stopTimer("countdown");
    screens::sendEvent(engine(), 1108);
    popUpHide(engine(), Window, [this] {
        node()->setActive(false);
        if (GamePanel::instance(engine())) GamePanel::instance(engine())->boomSkill();
    });
}

void BoomSkillPanel::start() {
    screens::onClick(FreeButton, [this] { accept(); });
    screens::onClick(VideoButton, [this] {
        if (closing_) return;
        playRewardVideo(
            engine(), [this] { accept(); }, "24");
    });
}
