/*
 * Keeps the home screen's numbers current and turns its buttons into actions. Gold and cash reach
 * the labels in two ways: listeners added in awake push changes, and refresh pulls the present
 * values whenever the screen is enabled and once more in start. start also wires the clicks and,
 * while the guide is unfinished, swaps the screen for a game at once. playAction either opens the
 * level choice or fades out into the saved game.
 */
#include "screens/HomePanel.h"

#include "board/CubeManager.h"
#include "economy/CashDataManager.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/Mute.h"
#include "screens/PopUp.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

void HomePanel::awake() {
    OneInstance::awake();
    // Both listeners capture this, so their ids are kept for onDestroy to remove; a change sent
    // after the panel is gone would otherwise call into a dead object.
    if (auto* data = GameDataManager::instance(engine()))
        listener_ = data->GameDataDelegate.add([this](DataType t, const std::string& v) {
            if (t == DataType::GOLD) screens::setText(GoldText, v);
            // Any text other than "show" turns the dot off.
            if (t == DataType::PACKAGEPOINT) screens::setActive(packageRedPoint, v == "show");
        });
    if (auto* cash = CashDataManager::instance(engine()))
        cashListener_ = cash->addListener(
            [this](int shown) { screens::setText(CashText, screens::cashText(engine(), shown)); });
}

void HomePanel::onDestroy() {
    // The manager is looked up again because it may be gone by now; an id of 0 means awake found
    // none to subscribe to.
    if (GameDataManager::instance(engine()) && listener_)
        GameDataManager::instance(engine())->GameDataDelegate.remove(listener_);
    if (auto* cash = CashDataManager::instance(engine()); cash && cashListener_)
        cash->removeListener(cashListener_);
    OneInstance::onDestroy();
}

void HomePanel::onEnable() {
    refresh();
}

void HomePanel::refresh() {
    showMute();
    screens::setActive(goldObj, true);
    screens::setActive(cashObj, !screens::cashHidden(engine()));
    const auto* data = GameDataManager::instance(engine());
    // With no manager the saved number is used, so the label still gets a value.
    screens::setText(GoldText,
                     std::to_string(data ? data->shownGold()
                                         : SaveDataManger::of(engine()).GetInt(Config::Sg_gold)));
    const auto* cash = CashDataManager::instance(engine());
    screens::setText(
        CashText, screens::cashText(
                      engine(), cash ? cash->shownCash()
                                     : SaveDataManger::of(engine()).GetInt(Config::cash_number)));
    screens::showCashIcon(engine(), cashObj);
    // The level choice shrinks the play button to nothing when it opens, so each refresh puts back
    // its resting size.
    if (PlayButton) PlayButton->localScale = {0.67f, 0.67f, 1};
    screens::setText(BestText,
                     std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_score)));
    screens::setActive(bestObj, SaveDataManger::of(engine()).GetInt(Config::Sg_score) > 0);
}

void HomePanel::onDisable() {
    screens::setActive(goldObj, false);
    screens::setActive(cashObj, false);
}

void HomePanel::start() {
    // Shown since it was made, before its fields were set: the values come now.
    refresh();
    if (packageRedPoint)
        engine()
            .tweens()
            .scale(packageRedPoint, {1.8f, 1.8f, 1}, 0.6)
            .setLoops(-1, ch::LoopType::Yoyo)
            .setTarget(this);
    screens::onClick(PlayButton, [this] { playAction(); });
    screens::onClick(CashBtn, [this] {
        if (auto* ui = UIManager::instance(engine()))
            if (PopUp* cashOut = ui->popUpNamed("WithdrawPanel_Paypal")) cashOut->openDefault();
    });
    screens::onClick(PackageButton, [this] {
        if (auto* ui = UIManager::instance(engine())) ui->showPackagePanel();
        screens::sendEvent(engine(), 1221);
    });
    screens::onClick(MuteButton, [this] {
        screens::toggleMute(engine());
        showMute();
    });
    screens::onClick(ShopButton, [this] {
        if (auto* ui = UIManager::instance(engine()))
            if (PopUp* shop = ui->popUpNamed("RobloxShopPanel")) shop->openDefault();
    });
    screens::onClick(SpinButton, [this] {
        if (auto* ui = UIManager::instance(engine()))
            if (PopUp* wheel = ui->popUpNamed("SpinPanel")) wheel->openDefault();
    });
    if (!screens::guideFinished(engine())) {
        // The guide's first game: straight onto the board at level 1.
        node()->setActive(false);
        if (auto* ui = UIManager::instance(engine())) ui->showGamePanel(nullptr);
        if (CubeManager::instance(engine())) {
            // nowMax is set ahead of init, in the same order as when the level choice starts a
            // game.
            CubeManager::instance(engine())->nowMax = 5;
            CubeManager::instance(engine())->init();
        }
        if (auto* data = GameDataManager::instance(engine())) data->init();
    }
    // The guide's path gets here too: switching the node off does not end start.
    if (auto* data = GameDataManager::instance(engine())) data->checkPackage();
    // refresh repeats this test for the cash counter, but the wheel and the cash button are
    // switched off here and not there.
    if (screens::cashHidden(engine())) {
        screens::setActive(SpinButton, false);
        screens::setActive(cashObj, false);
        screens::setActive(CashBtn, false);
    }
}

void HomePanel::playAction() {
    screens::sendEvent(engine(), 1002);
    UIManager* ui = UIManager::instance(engine());
    // Without a saved game the level choice opens over home, which stays active so that the choice
    // can fade it out when a level starts.
    if (!SaveDataManger::of(engine()).GetBool(Config::Sg_have_save)) {
        if (ui) screens::setActive(ui->levelChoosePanel, true);
        return;
    }
    ch::Node* self = node();
    // Home goes off and the board is set up before the game panel is asked for. data->init travels
    // along as a callback, whereas the new-game paths pass nullptr and call it themselves.
    auto resume = [this, self] {
        self->setActive(false);
        if (auto* cm = CubeManager::instance(engine())) cm->init();
        if (auto* ui = UIManager::instance(engine()))
            ui->showGamePanel([this] {
                if (auto* data = GameDataManager::instance(engine())) data->init();
            });
    };
    // The fade gets resume as its follow-up; with no controller it is called directly, so play
    // works without the animation.
    if (auto* tac = TweenAniController::instance(engine()))
        tac->FadeAnimation(self, 0, resume);
    else
        resume();
}

void HomePanel::showMute() {
    const bool muted = screens::isMuted(engine());
    // onEnable can get here before build has set MuteButton, hence the null tests.
    if (ch::Node* icon = MuteButton ? MuteButton->find("Icon") : nullptr)
        if (icon->image()) icon->image()->picture = muted ? "icon/mute" : "icon/sound";
    screens::setText(MuteButton ? MuteButton->find("Label") : nullptr, muted ? "Muted" : "Sound");
}
