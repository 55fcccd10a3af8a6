/*
 * Runs the heads-up display of a game: it shows economy values as they change and turns presses
 * into calls on the board, the skills and other screens. Changes arrive through the listeners that
 * awake() adds and onDestroy() removes; the data manager's all pass through changeValue(). start()
 * fills the texts once and wires the buttons, while startGame() brings the play buttons in after
 * the player's tap. Both skills share one route, from pressSkill() through the pop-up to
 * applySkill()'s closing step, which takes the payment before the effect. Score gains collect in
 * pendingGain_ until takeScoreGain() empties it.
 */
#include "screens/GamePanel.h"

#include <fmt/format.h>

#include "backend/ConfigRecords.h"
#include "backend/MessageCenterLogic.h"
#include "backend/Tuning.h"
#include "board/CubeCreate.h"
#include "board/CubeManager.h"
#include "economy/CashDataManager.h"
#include "economy/GameDataManager.h"
#include "economy/TaskDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "outlets/GameOutlets.h"
#include "screens/NewUserRoblox.h"
#include "screens/PausePanel.h"
#include "screens/PopUp.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/SkillWindow.h"
#include "screens/TweenAniController.h"
#include "screens/UIManager.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
// Passes null through, so a price text that was never set does not crash skillChange().
ch::Node* parentOf(ch::Node* n) {
    return n ? n->parent() : nullptr;
}
}  // namespace

void GamePanel::awake() {
    OneInstance::awake();
    // The returned id is kept because onDestroy() needs it to unsubscribe; 0 means nothing was
    // added. The callback captures this, so it must not outlive the panel.
    if (auto* data = GameDataManager::instance(engine()))
        listener_ = data->GameDataDelegate.add(
            [this](DataType t, const std::string& v) { changeValue(t, v); });
    if (auto* cash = CashDataManager::instance(engine()))
        cashListener_ = cash->addListener([this](int shown) {
            screens::setText(CashButtonText, screens::cashText(engine(), shown));
        });
    if (auto* center = MessageCenterLogic::GetInstance(engine())) {
        // Both messages are registered with this as their owner, the same key onDestroy() passes
        // to Remove.
        center->Register("CashStart", this, [this](const MessageData&) { cashStart(); });
        center->Register("CashFinish", this, [this](const MessageData&) { cashFinish(); });
    }
}

void GamePanel::onDestroy() {
    if (GameDataManager::instance(engine()) && listener_)
        GameDataManager::instance(engine())->GameDataDelegate.remove(listener_);
    // The manager is looked up again rather than remembered from awake(), and an id of 0 skips the
    // removal.
    if (auto* cash = CashDataManager::instance(engine()); cash && cashListener_)
        cash->removeListener(cashListener_);
    if (auto* center = MessageCenterLogic::instance(engine())) {
        center->Remove("CashStart", this);
        center->Remove("CashFinish", this);
    }
    OneInstance::onDestroy();
}

void GamePanel::onEnable() {
    if (SaveDataManger::of(engine()).GetBool(Config::Sg_have_save) &&
        SaveDataManger::of(engine()).GetInt(Config::Sg_now_max) > 24)
        screens::setText(
            NumberCountText,
            "×" + std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_now_max) - 24));
    // Every enable starts with these hidden; startGame() decides which of them come back.
    for (ch::Node* b : {timeSkillButton, knifeSkillButton, UpButton, PauseButton, CashButton,
                        DailyBonusButton, PackageButton})
        screens::setActive(b, false);
    screens::setActive(tapToPlay, false);
    screens::setActive(tapToPlay2, false);
    // The button is only ever hidden here: while the guide is unfinished its state is left as it
    // was.
    if (screens::guideFinished(engine())) screens::setActive(skipButton, false);
    screens::setActive(ComboText, false);
    skillChange();
}

void GamePanel::start() {
    if (packageRedPoint) {
        // The pulse runs forever between the dot's own scale and 1.4. Its target is the panel, not
        // a button, so the killTarget() calls in hideButtons() do not match it.
        engine()
            .tweens()
            .scale(packageRedPoint, {1.4f, 1.4f, 1}, 0.6)
            .setLoops(-1, ch::LoopType::Yoyo)
            .setTarget(this);
    }
    screens::setText(timeSkillText, tuning::init(engine()).clock_price);
    screens::setText(knifeSkillText, tuning::init(engine()).saw_price);
    screens::setText(CashButtonText, screens::cashText(engine(), shownCash()));
    screens::showCashIcon(engine(), CashButton);
    skillChange();
    screens::setText(NowScoreText,
                     SaveDataManger::of(engine()).GetBool(Config::Sg_have_save)
                         ? std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_now_score))
                         : "0");
    const auto* data = GameDataManager::instance(engine());
    // The manager's shown figure is preferred; the saved gold stands in when there is no manager.
    screens::setText(GoldText,
                     std::to_string(data ? data->shownGold()
                                         : SaveDataManger::of(engine()).GetInt(Config::Sg_gold)));
    screens::setText(BestText,
                     std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_score)));
    screens::setText(NumberCountText, "×0");
    // Guards the wiring, so that another run of start() refreshes the texts without attaching the
    // handlers a second time.
    if (!wired_) {
        wired_ = true;
        // canPress() is asked at the moment of the press, since the board's state changes after
        // the wiring.
        screens::onClick(UpButton, [this] {
            if (auto* create = CubeCreate::instance(engine()); create && canPress())
                create->addNewCubeItem();
        });
        screens::onClick(PauseButton, [this] {
            if (auto* ui = UIManager::instance(engine()); ui && canPress()) ui->open<PausePanel>();
        });
        // The task list is a reward screen above this one: opened by its name.
        screens::onClick(DailyBonusButton, [this] {
            UIManager* ui = UIManager::instance(engine());
            PopUp* tasks = ui ? ui->popUpNamed("TaskPanel") : nullptr;
            if (tasks && canPress()) tasks->openDefault();
        });
        screens::onClick(timeSkillButton, [this] {
            if (canPress()) timeSkill();
        });
        screens::onClick(knifeSkillButton, [this] {
            if (canPress()) knifeSkill();
        });
        screens::onClick(storeButton, [this] {
            if (auto* data = GameDataManager::instance(engine())) data->addGold(10, "store_button");
        });
        screens::onClick(PackageButton, [this] {
            UIManager* ui = UIManager::instance(engine());
            if (!ui || ui->IsFirstPackage) return;
            ui->showPackagePanel();
            screens::sendEvent(engine(), 1222);
        });
        screens::onClick(tapToPlay, [this] { startGame(); });
        // Goes on with a game through the same tapToPlay() call on the board as startGame(), but
        // leaves the buttons and the title bar as they are.
        screens::onClick(tapToPlay2, [this] {
            screens::setActive(tapToPlay2, false);
            screens::playUISound(engine(), AudioClipName::Puzzle_TapToPlay);
            if (auto* cm = CubeManager::instance(engine())) cm->tapToPlay();
            GameOutlets::of(engine()).taskTip->showInitTips();
        });
        screens::onClick(skipButton, [this] {
            if (GameOutlets::of(engine()).guide) GameOutlets::of(engine()).guide->finishNewUser();
        });
    }
    if (auto* data = GameDataManager::instance(engine())) data->checkPackage();
}

int GamePanel::shownCash() const {
    if (const auto* cash = CashDataManager::instance(engine())) return cash->shownCash();
    return SaveDataManger::of(engine()).GetInt(Config::cash_number);
}

// The first collected cash reward: the clock holds under a clear veil while it flies in,
// then a hand shows the way into the item shop (whose closing lets the game go on).
void GamePanel::cashStart() {
    // The flag is set only when the cash lands, in cashFinish(), so until then a further start
    // shows the veil again.
    if (SaveDataManger::of(engine()).GetBool(LiteralKeys::first_cash_finish)) return;
    if (!isActiveAndEnabled()) return;  // the hint belongs to the game screen
    if (auto* hint = NewUserRoblox ? NewUserRoblox->getBehaviour<::NewUserRoblox>() : nullptr)
        hint->showClear();
}

// The first collected cash has landed: from now on cash rewards ask for a video.
void GamePanel::cashFinish() {
    if (SaveDataManger::of(engine()).GetBool(LiteralKeys::first_cash_finish)) return;
    // Saved before the hint is tried, so the first landing counts as the first even if the panel
    // is inactive and no hint can appear.
    SaveDataManger::of(engine()).SetBool(LiteralKeys::first_cash_finish, true);
    screens::postAttribution(engine(), EVENT_ID::guide_step, {"4", "商店引导开始"});
    auto* hint = NewUserRoblox ? NewUserRoblox->getBehaviour<::NewUserRoblox>() : nullptr;
    if (!hint || !isActiveAndEnabled()) return;
    ch::Engine& e = engine();
    // The callback holds the engine rather than this and looks the screens up when it runs, so it
    // does not depend on the panel.
    hint->showHint(CashButton, "icon/cash", "Spend your cash in the shop!", [&e] {
        UIManager* ui = UIManager::instance(e);
        if (PopUp* shop = ui ? ui->popUpNamed("RobloxShopPanel") : nullptr) {
            shop->openDefault();
            return;
        }
        // With no shop to open, no closing of it would let the clock go on, so the game is resumed
        // here.
        if (CubeManager* cm = CubeManager::instance(e)) cm->timeResume();
    });
}

// Without a board the answer is no. Otherwise touches must be allowed, no cube may be held and the
// game must not be paused.
bool GamePanel::canPress() const {
    const CubeManager* cm = CubeManager::instance(engine());
    return cm && cm->getCanTouch() && !cm->haveHeldCube() && !cm->isPause;
}

void GamePanel::changeValue(DataType type, const std::string& value) {
    switch (type) {
        case DataType::GOLD:
            screens::setText(GoldText, value);
            skillChange();
            break;
        case DataType::SCORE: {
            const int score = tuning::toInt(value);
            // lastScore_ starts at -1, so the first report only sets the baseline. Reports of 100,
            // 130 and 150 leave 0, 30 and 50 pending. A drop, such as back to 0, adds nothing and
            // becomes the new baseline.
            if (lastScore_ >= 0 && score > lastScore_) pendingGain_ += score - lastScore_;
            lastScore_ = score;
            // The best score is saved before BestText is written below, because that text is read
            // back from the save.
            if (score > SaveDataManger::of(engine()).GetInt(Config::Sg_score))
                SaveDataManger::of(engine()).SetInt(Config::Sg_score, score);
            screens::setText(NowScoreText, value);
            screens::setText(BestText,
                             std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_score)));
            break;
        }
        case DataType::TIME: {
            if (!FillImage || !FillImage->image()) break;
            // A reference into the image: until it is assigned at the end of this case it still
            // holds the old level, which the refill test compares against.
            float& fill = FillImage->image()->fillAmount;
            const float to = std::clamp(static_cast<float>(tuning::toDecimal(value)), 0.0f, 1.0f);
            // A refill (a rise, the clock) flashes the bar so the player sees the new round.
            if (to > fill + 0.3f && isActiveAndEnabled()) {
                auto& tw = engine().tweens();
                // Ends a flash still running, so that two tweens do not fight over the bar's
                // scale.
                tw.killTarget(FillImage);
                FillImage->localScale = {1, 1.6f, 1};
                tw.scale(FillImage, {1, 1, 1}, 0.35)
                    .setEase(ch::Ease::OutBack)
                    .setTarget(FillImage);
            }
            fill = to;
            break;
        }
        case DataType::COMBO: {
            if (!ComboText) break;
            // A combo carries two numbers, so they are read from the manager's locParams and value
            // is ignored. A missing key gives empty text; 3 and 40 give "Combo ×3" over "+40".
            const auto& p = GameDataManager::instance(engine())->locParams;
            auto get = [&p](const char* k) {
                auto it = p.find(k);
                return it == p.end() ? std::string() : it->second;
            };
            screens::setText(ComboText,
                             fmt::format("Combo ×{}\n+{}", get("ComboCount"), get("ComboScore")));
            ComboText->setActive(true);
            auto& tw = engine().tweens();
            tw.killTarget(ComboText);
            ComboText->localScale = {0.6f, 0.6f, 1};
            tw.scale(ComboText, {1, 1, 1}, 0.25).setEase(ch::Ease::OutBack).setTarget(ComboText);
            // Restarts the countdown: a second combo one second after the first keeps the label up
            // until 2.5 seconds, instead of losing it at 1.5.
            stopTimer("combo");
            after(
                1.5, [this] { screens::setActive(ComboText, false); }, "combo");
            break;
        }
        case DataType::MAXCOUNT:
            screens::setText(NumberCountText, "×" + value);
            break;
        case DataType::PACKAGEPOINT:
            // Any text other than "show" hides the dot.
            screens::setActive(packageRedPoint, value == "show");
            break;
        default:
            break;
    }
}

// Picks one badge for each skill from the saved gold and free uses. Free uses win, then gold, then
// a video. At a price of 100 with no free uses, 100 gold shows the price and 80 shows the video;
// with 2 free uses the badge reads 2 whatever the gold.
void GamePanel::skillChange() {
    const int gold = SaveDataManger::of(engine()).GetInt(Config::Sg_gold);
    auto refresh = [this, gold](ch::Node* freeBadge, ch::Node* priceText, ch::Node* adBadge,
                                const std::string& priceStr, const std::string& freeKey) {
        const int price = tuning::toInt(priceStr);
        const int free = SaveDataManger::of(engine()).GetInt(freeKey);
        const bool video = gold < price && free <= 0;
        const bool paid = free <= 0 && gold >= price;
        screens::setActive(freeBadge, free > 0);
        if (free > 0 && freeBadge)
            if (ch::Node* count = freeBadge->find("Count"))
                screens::setText(count, std::to_string(free));
        // The parent is switched, not the text, so the pill and the coin around the price go with
        // it.
        screens::setActive(parentOf(priceText), paid);
        screens::setActive(adBadge, video);
    };
    refresh(timeFree, timeSkillText, timeAD, tuning::init(engine()).clock_price,
            Config::Sg_clock_free);
    refresh(knifeFree, knifeSkillText, knifeAD, tuning::init(engine()).saw_price,
            Config::Sg_knife_free);
}

namespace {

// One press of a skill: a free use, the price in gold or a video pays for it; the pop-up
// plays and the effect follows at its end.
struct SkillUse {
    ch::Engine* engine;
    // flag and freeKey are save keys, not values: a bool for "used before" and the count of free
    // uses left. Strings are held by value because the callbacks copy this struct and run after
    // the press has returned.
    std::string flag, freeKey, priceText;
    int event;
    std::string spendText, video, taskName;
    SkillWindow::Kind kind;
};

// Sends the event at once but leaves payment and effect to finish, which the pop-up is given to
// run. A use paid by video skips the whole payment block, so neither the flag, the free uses nor
// the gold change.
void applySkill(const SkillUse& use, bool paidByVideo) {
    ch::Engine& e = *use.engine;
    screens::sendEvent(e, use.event);
    auto finish = [use, paidByVideo] {
        ch::Engine& e = *use.engine;
        if (!paidByVideo) {
            const int price = tuning::toInt(use.priceText);
            const int gold = SaveDataManger::of(e).GetInt(Config::Sg_gold);
            // The order matters: the very first use only sets the flag and costs nothing, later
            // ones take a free use if there is one, and only then gold.
            if (!SaveDataManger::of(e).GetBool(use.flag)) {
                SaveDataManger::of(e).SetBool(use.flag, true);
            } else if (SaveDataManger::of(e).GetInt(use.freeKey) <= 0) {
                if (gold >= price) {
                    // Reports the change and the balance after it: 150 gold at a price of 100
                    // gives -100 and 50.
                    screens::postAttribution(
                        e, EVENT_ID::money_change,
                        {"gold", std::to_string(-price), use.spendText,
                         std::to_string(gold - price),
                         std::to_string(SaveDataManger::of(e).GetInt(Config::Sg_allstart))});
                    if (auto* gd = GameDataManager::instance(e)) gd->subGold(price, "skills");
                }
            } else {
                SaveDataManger::of(e).SetInt(use.freeKey,
                                             SaveDataManger::of(e).GetInt(use.freeKey) - 1);
            }
        }
        CubeManager* cm = CubeManager::instance(e);
        GamePanel* gp = GamePanel::instance(e);
        if (use.kind == SkillWindow::Kind::Knife) {
            if (cm) cm->KnifeSkill();
            // Spending a free use changes no gold, so no GOLD value would refresh the badges; it
            // is done by hand here and in the clock's branch.
            if (gp) gp->skillChange();
            GameOutlets::of(e).task->useSkill(use.taskName);
        } else {
            if (cm) cm->timeInit();
            GameOutlets::of(e).task->useSkill(use.taskName);
            if (gp) gp->skillChange();
        }
    };
    SkillWindow::play(e, use.kind, finish);
}

// Asks for a video only if no free use is left, the gold falls short and the skill was used
// before. With 80 gold against a price of 100, a first use therefore goes straight to
// applySkill(), which charges nothing for it.
void pressSkill(const SkillUse& use) {
    const int price = tuning::toInt(use.priceText);
    if (SaveDataManger::of(*use.engine).GetInt(use.freeKey) <= 0 &&
        SaveDataManger::of(*use.engine).GetInt(Config::Sg_gold) < price &&
        SaveDataManger::of(*use.engine).GetBool(use.flag)) {
        playRewardVideo(
            *use.engine, [use] { applySkill(use, true); }, use.video);
        return;
    }
    applySkill(use, false);
}

}  // namespace

void GamePanel::timeSkill() {
    pressSkill({&engine(), Config::Sg_clock, Config::Sg_clock_free,
                tuning::init(engine()).clock_price, 1105, "clock技能消耗", "19", "clock",
                SkillWindow::Kind::Clock});
}

void GamePanel::knifeSkill() {
    // The knife is priced by saw_price. skillChange() reads the same price and free-use key, and
    // the two must stay in step or the badge would promise a different payment from the one taken.
    pressSkill({&engine(), Config::Sg_knife, Config::Sg_knife_free,
                tuning::init(engine()).saw_price, 1106, "knife技能消耗", "19", "knife",
                SkillWindow::Kind::Knife});
}

// Unlike the other two skills, nothing is charged and the board is called right after the pop-up
// starts, with no closing step.
void GamePanel::boomSkill() {
    SkillWindow::play(engine(), SkillWindow::Kind::Boom, nullptr);
    if (auto* cm = CubeManager::instance(engine())) cm->boomSkill();
}

// Lights the time bar and fills it to the end in half a second. finish is called even when there
// is no bar to fill, so a caller can rely on it to go on; it may be empty.
void GamePanel::openLight(std::function<void()> finish) {
    if (!FillImage || !FillImage->image()) {
        if (finish) finish();
        return;
    }
    FillImage->image()->floatParams["_LightPower"] = 3.86f;
    ch::Node* fill = FillImage;
    engine().tweens().fill(FillImage, 1, 0.5).onComplete([fill, finish] {
        if (fill->image()) fill->image()->floatParams["_LightPower"] = 0;
        if (finish) finish();
    });
}

void GamePanel::showPauseButton() {
    if (!PauseImage) return;
    PauseImage->setActive(true);
    if (!PauseImage->canvasGroup()) PauseImage->addCanvasGroup();
    // Made invisible before the tween, which starts from the current alpha; otherwise the image
    // would already be seen.
    PauseImage->canvasGroup()->alpha = 0;
    engine().tweens().fade(PauseImage, 1, 0.5);
}

void GamePanel::hidePauseButton() {
    if (!PauseImage) return;
    if (!PauseImage->canvasGroup()) PauseImage->addCanvasGroup();
    ch::Node* p = PauseImage;
    // Switched off only once the fade is over, or it would vanish at once.
    engine().tweens().fade(PauseImage, 0, 0.5).onComplete([p] { p->setActive(false); });
}

void GamePanel::newTextAction() {
    ch::Engine& e = engine();
    ch::Node* banner = NewTextImage;
    // Everything that must follow the banner is gathered here, so the path with a banner and the
    // one without end alike.
    auto goOn = [&e, banner] {
        if (auto* cm = CubeManager::instance(e)) cm->timeResume();
        screens::setActive(banner, false);
        if (auto* tasks = TaskDataManager::instance(e)) tasks->addPuzzleCount();
    };
    if (!banner) {
        goOn();  // no banner to wait for: the game must not stay held
        return;
    }
    auto& tw = engine().tweens();
    tw.killTarget(banner);  // a second banner starts over and counts for both
    banner->setActive(true);
    if (!banner->canvasGroup()) banner->addCanvasGroup();
    banner->canvasGroup()->alpha = 0;
    tw.fade(banner, 1, 0.3).setTarget(banner);
    // Both fades are created together and the delay counts from then: in by 0.3 seconds, out from
    // 2.5 to 2.8, and only then does the game go on.
    tw.fade(banner, 0, 0.3).setDelay(2.5).setTarget(banner).onComplete(goOn);
}

// The button is active at zero size for a second, then grows to its resting scale in 0.3 seconds.
// Naming the button as target lets hideButtons() cancel a growth still waiting, which would
// otherwise bring the button back after leaving.
void GamePanel::growIn(ch::Node* button) {
    if (!button) return;
    button->setActive(true);
    button->localScale = {0, 0, 1};
    engine()
        .tweens()
        .scale(button, {GamePanel::kButtonScale, GamePanel::kButtonScale, 1}, 0.3)
        .setDelay(1.0)
        .setTarget(button);
}

void GamePanel::startGame() {
    screens::setActive(tapToPlay, false);
    screens::playUISound(engine(), AudioClipName::Puzzle_TapToPlay);
    if (auto* cm = CubeManager::instance(engine())) cm->tapToPlay();
    // The flag that applySkill() sets on a first use also decides whether the skill has a button;
    // the knife works the same way.
    screens::setActive(timeSkillButton, SaveDataManger::of(engine()).GetBool(Config::Sg_clock));
    screens::setActive(knifeSkillButton, SaveDataManger::of(engine()).GetBool(Config::Sg_knife));
    screens::setActive(UpButton, true);
    screens::setActive(PauseButton, true);
    // When cash is hidden, the daily bonus button stays away together with the cash button.
    if (!screens::cashHidden(engine())) {
        growIn(DailyBonusButton);
        growIn(CashButton);
    }
    growIn(UpButton);
    if (SaveDataManger::of(engine()).GetBool(Config::Sg_nofirst_frag)) growIn(PackageButton);
    if (SaveDataManger::of(engine()).GetBool(Config::Sg_knife)) growIn(knifeSkillButton);
    if (SaveDataManger::of(engine()).GetBool(Config::Sg_clock)) growIn(timeSkillButton);
    ch::Engine& e = engine();
    auto tip = [&e] { GameOutlets::of(e).taskTip->showInitTips(); };
    // The tips wait for the title bar to come down; with no controller to move it they are shown
    // at once, so they are not lost.
    if (auto* tac = TweenAniController::instance(engine()))
        tac->TitleBarDown(TitleBar, tip);
    else
        tip();
}

void GamePanel::hideButtons() {
    auto& tw = engine().tweens();
    for (ch::Node* b : {UpButton, timeSkillButton, knifeSkillButton, PackageButton, CashButton}) {
        if (!b) continue;
        // Stops a growIn() still pending or running before the shrink begins. The buttons end at
        // zero scale but still active; onEnable() is what switches them off.
        tw.killTarget(b);
        tw.scale(b, {0, 0, 1}, 0.3).setTarget(b);
    }
    screens::setActive(DailyBonusButton, false);
    screens::setActive(PauseButton, false);
}
