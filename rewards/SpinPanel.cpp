/*
 * Runs a prize wheel: it spins up, is stopped for gold or a video, shows the sector won and pays
 * it once or doubled. The phase steers it all, from Starting to Idle, Stopping and Won, then
 * Stopping again until the wheel is back at speed and Idle; presses that do not fit the phase are
 * ignored. The prize is drawn before the wheel slows down, and rwIndex carries it from showWin to
 * collect. Callbacks that may come late, from a video or from flying coins, check that the panel
 * is still open before they touch the wheel.
 */
#include "rewards/SpinPanel.h"

#include <memory>
#include <string>
#include <vector>

#include "backend/ConfigRecords.h"
#include "backend/EventId.h"
#include "backend/Tuning.h"
#include "economy/CashDataManager.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "rewards/RewardPay.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
constexpr float kSectorAngle = 360.0f / SpinPanel::kSectors;
// The stop runs one extra lap: every sector, the first included, is reached by slowing down.
constexpr float kStopLap = 360;
constexpr int kCashPicture = 9;  // img of the cash picture; PayPal countries see the tenth

// Answers a pointer into the tuning's own list, or null for an index outside it. The wheel always
// has kSectors slices while the list may be shorter, so callers have to check.
const SpinItem* sector(ch::Engine& e, int i) {
    const std::vector<SpinItem>& spin = tuning::init(e).spin;
    return i >= 0 && i < static_cast<int>(spin.size()) ? &spin[static_cast<size_t>(i)] : nullptr;
}
}  // namespace

// Resets what an earlier visit may have left showing. The wheel itself starts in onShown.
void SpinPanel::onOpen() {
    phase_ = Phase::Starting;
    screens::sendEvent(engine(), 1201);
    screens::setActive(adStopButton, false);
    // The gold button shows from the start, but goldStop ignores it until the wheel has reached
    // Idle.
    screens::setActive(stopGroup, true);
    screens::setActive(buttonGroup, false);
    screens::setActive(light_mask, false);
    screens::setActive(lightImage, false);
    screens::setActive(rewardImage, false);
    screens::setActive(CloseButton, true);
    fillSectors();
}

void SpinPanel::onShown() {
    restartSpin();
}

// The rays turn in an endless loop and the reward's pop ends in a callback that shows the buttons,
// so neither may run on after a close.
void SpinPanel::onDisable() {
    auto& tw = engine().tweens();
    tw.killTarget(turntable);
    tw.killNode(lightImage);
    tw.killNode(rewardImage);
    tw.killNode(buttonGroup);
}

void SpinPanel::fillSectors() {
    const bool paypal = screens::paypalCountry(engine());
    for (int i = 0; i < static_cast<int>(spinItemList.size()); ++i) {
        ch::Node* item = spinItemList[static_cast<size_t>(i)];
        const SpinItem* s = sector(engine(), i);
        screens::setActive(item, s != nullptr);
        if (!s) continue;
        // img counts from 1, so img 3 is spriteList[2]; text that is no number falls back to 1. An
        // img past the list leaves the picture as it was.
        int img = tuning::toInt(s->img, 1);
        if (paypal && img == kCashPicture) img = kCashPicture + 1;
        ch::Node* image = item->find("Image");
        if (image && image->image() && img >= 1 && img <= static_cast<int>(spriteList.size()))
            image->image()->picture = spriteList[static_cast<size_t>(img - 1)];
        const int num = tuning::toInt(s->num);
        // Cash is stored in wallet units and needs cashText to read as money; the other types show
        // the number as configured.
        screens::setText(item->find("Text"),
                         s->type == "cash" ? screens::cashText(engine(), num) : s->num);
    }
}

void SpinPanel::setIdleControls(bool on) {
    screens::setActive(stopGroup, on);
    screens::setActive(adStopButton, on);
    // A bought stop or a win on display is never thrown away by a close.
    screens::setActive(CloseButton, on || phase_ == Phase::Starting);
}

void SpinPanel::restartSpin() {
    TweenAniController* tac = TweenAniController::instance(engine());
    if (!tac || !turntable) return;
    // Idle begins only when the controller reports the spin-up done, and the stop buttons come
    // with it.
    tac->StartSpin(turntable, [this] {
        phase_ = Phase::Idle;
        setIdleControls(true);
    });
}

// The phase check comes first, so a second press while the wheel slows cannot charge again.
void SpinPanel::goldStop() {
    if (phase_ != Phase::Idle) return;
    if (SaveDataManger::of(engine()).GetInt(Config::Sg_gold) < kStopPrice) return;
    if (GameDataManager* data = GameDataManager::instance(engine()))
        data->subGold(kStopPrice, "wheel_stop");
    stopOn(engine().random().range(0, kSectors));
}

void SpinPanel::adStop() {
    if (phase_ != Phase::Idle) return;
    playRewardVideo(
        engine(),
        [this] {
            // The phase stays Idle during the video, so the wheel may have been stopped with gold
            // or the panel closed by the time this runs. Either way the reward stop is dropped.
            if (phase_ != Phase::Idle || !node()->activeInHierarchy()) return;
            stopOn(engine().random().range(0, kSectors));
        },
        "15");
}

// Takes the winning sector as given; the animation only has to arrive there.
void SpinPanel::stopOn(int k) {
    phase_ = Phase::Stopping;
    setIdleControls(false);
    TweenAniController* tac = TweenAniController::instance(engine());
    // With no controller to slow the wheel, the win is shown straight away.
    if (!tac) {
        showWin(k);
        return;
    }
    // Sector 3 of 8 asks for 3 × 45 = 135 degrees, reached with one more full lap.
    tac->StopSpin(turntable, static_cast<float>(k) * kSectorAngle, kStopLap,
                  [this, k] { showWin(k); });
}

void SpinPanel::showWin(int k) {
    phase_ = Phase::Won;
    screens::playUISound(engine(), AudioClipName::Puzzle_DailyReward);
    // collect pays from this index, so the prize shown and the prize paid are the same sector.
    rwIndex = k;
    auto& tw = engine().tweens();
    screens::setActive(light_mask, true);
    if (lightImage) {
        screens::setActive(lightImage, true);
        lightImage->localScale = {0, 0, 1};
        lightImage->localRotation = 0;
        tw.scale(lightImage, {0.67f, 0.67f, 1}, 0.2).setDelay(0.3);
        tw.rotate(lightImage, -360, 6)
            .setDelay(0.3)
            .setEase(ch::Ease::Linear)
            .setLoops(-1)
            .setTarget(lightImage);
    }
    const SpinItem* s = sector(engine(), k);
    if (s && k < static_cast<int>(spinItemList.size())) {
        ch::Node* from = spinItemList[static_cast<size_t>(k)]->find("Image");
        // Taking the picture from the wheel's own sector keeps the swap fillSectors made for
        // PayPal countries.
        if (rewardImage && rewardImage->image() && from && from->image())
            rewardImage->image()->picture = from->image()->picture;
        const int num = tuning::toInt(s->num);
        std::string what = s->type == "cash" ? screens::cashText(engine(), num) : s->num;
        if (s->type == "knife") what += num == 1 ? " free knife" : " free knives";
        if (s->type == "clock") what += num == 1 ? " free clock" : " free clocks";
        if (s->type == "coin") what += " gold";
        screens::setText(rewardText, "+" + what);
    }
    if (!rewardImage) return;
    screens::setActive(rewardImage, true);
    rewardImage->localScale = {0, 0, 1};
    ch::Node* group = buttonGroup;
    auto seq = tw.sequence();
    seq.append(tw.scale(rewardImage, {1.5f, 1.5f, 1}, 0.3).setEase(ch::Ease::InBack));
    seq.append(tw.scale(rewardImage, {1, 1, 1}, 0.3).setEase(ch::Ease::InBack));
    // The collect buttons wait for the 0.6 s pop to end. Alpha is set to 0 before the fade,
    // because an earlier win left the group at 1.
    seq.onComplete([this, group] {
        if (!group) return;
        screens::setActive(group, true);
        if (!group->canvasGroup()) group->addCanvasGroup();
        group->canvasGroup()->alpha = 0;
        engine().tweens().fade(group, 1, 0.5);
    });
}

// A plain collect pays once at once; the doubled one pays only when the video's callback comes.
void SpinPanel::GetButton(bool isad) {
    if (phase_ != Phase::Won) return;
    if (!isad) {
        collect(1);
        return;
    }
    playRewardVideo(
        engine(),
        [this] {
            // The plain button still works while the video is pending. If the win has been
            // collected meanwhile, the phase is no longer Won and it is not paid twice.
            if (phase_ != Phase::Won || !node()->activeInHierarchy()) return;
            screens::setActive(light_mask, false);
            collect(2);
        },
        "13");
}

// The whole win is stored now; the coins and notes only show it arriving.
void SpinPanel::collect(int b) {
    phase_ = Phase::Stopping;  // nothing can be bought or collected until the wheel spins
    screens::setActive(buttonGroup, false);
    ch::Engine& e = engine();
    screens::sendEvent(e, 1202);
    engine().tweens().killNode(rewardImage);
    // The rays' rotation never ends by itself and has to be killed along with the pop.
    engine().tweens().killNode(lightImage);
    screens::setActive(lightImage, false);
    screens::setActive(rewardImage, false);
    // A sector missing from the tuning gives an empty type and 0, which matches no branch below
    // and just restarts the wheel.
    const SpinItem* s = sector(e, rwIndex);
    const int num = s ? tuning::toInt(s->num) : 0;
    const std::string type = s ? s->type : std::string();
    SaveDataManger save = SaveDataManger::of(e);
    const std::string starts = std::to_string(save.GetInt(Config::Sg_allstart));
    // Each branch calls this when its win has landed. While the wheel spins up again the phase
    // stays Stopping, which keeps the buttons and the close away until Idle.
    auto again = [this] {
        if (!node()->activeInHierarchy()) return;  // closed while the win flew
        screens::setActive(light_mask, false);
        restartSpin();
    };
    if (type == "coin") {
        // The division comes first and rounds down, so the gold is a whole number of coins and
        // each landing can count kGoldPerCoin. If a coin were worth 10, a win of 50 doubled would
        // fly 10 coins for 100 gold.
        const int coins = num / kGoldPerCoin * b;
        const int gold = coins * kGoldPerCoin;
        // The gold paid, not the number of coins it flies as.
        screens::postAttribution(e, EVENT_ID::money_change,
                                 {"gold", std::to_string(gold), "大转盘奖励",
                                  std::to_string(save.GetInt(Config::Sg_gold) + gold), starts});
        // Has to follow the event above, which works out the new balance by adding the win to the
        // one still stored.
        GameDataManager* data = GameDataManager::instance(e);
        const int payout = data ? data->addGoldFlying(gold, "wheel") : 0;
        TweenAniController* tac = TweenAniController::instance(e);
        // No coin will fly and so none will report landing: the whole payout lands here in one go.
        if (!tac || coins <= 0) {
            if (data) data->landGold(payout, gold);
            again();
            return;
        }
        // The counters count up as the coins land. The wheel turns again once a plain win's
        // worth has landed; the rest still lands.
        auto landed = std::make_shared<int>(0);
        // The share of a plain win even when doubled: with 5 coins doubled to 10, the wheel
        // restarts at the fifth. The test for equality makes it restart once, not at each later
        // coin.
        const int restartAt = num / kGoldPerCoin;
        tac->GoldPointMove(coins, goldTarget, {0, 0, 0}, 0.667f,
                           [&e, payout, landed, restartAt, again] {
                               // The counter lives behind a shared pointer because the landings
                               // outlast this call. The gold lands even if the panel has been
                               // closed; only the restart checks for that.
                               if (GameDataManager* d = GameDataManager::instance(e))
                                   d->landGold(payout, kGoldPerCoin);
                               if (++*landed == restartAt) again();
                           });
        if (restartAt <= 0) again();
        return;
    }
    if (type == "cash") {
        // As with gold, the event is posted before the wallet is credited, since it adds the win
        // to the stored balance.
        const int c = num * b;
        screens::postAttribution(e, EVENT_ID::money_change,
                                 {"diamond", std::to_string(c), "大转盘奖励",
                                  std::to_string(save.GetInt(Config::cash_number) + c), starts});
        CashDataManager* wallet = CashDataManager::instance(e);
        const int payout = wallet && c > 0 ? wallet->addCashFlying(c, "wheel") : 0;
        // One note flies per share, so a cash win has as many landings as the split has entries.
        const std::vector<int> shares = rewards::cashIcons(c);
        const int icons = static_cast<int>(shares.size());
        auto landed = std::make_shared<int>(0);
        // The notes land in the order they leave, each with its share of the win.
        rewards::flyNotes(e, coinLayer, screens::paypalCountry(e) ? "icon/cash_us" : "icon/cash",
                          icons, cashTarget, [&e, payout, shares, landed, icons, again] {
                              // The counter is this note's index in shares, so it may rise only
                              // after the share has landed. With three notes it reads 0, 1, 2, and
                              // the third landing restarts the wheel.
                              if (CashDataManager* w = CashDataManager::instance(e))
                                  w->landCash(payout, shares[static_cast<size_t>(*landed)]);
                              if (++*landed == icons) again();
                          });
        // Without a layer flyNotes returns before any note reports back, so the full amount lands
        // here instead.
        if (!coinLayer) {
            if (wallet) wallet->landCash(payout, c);
            again();
        }
        return;
    }
    if (type == "knife") save.SetInt(Config::Sg_knife_free, save.GetInt(Config::Sg_knife_free) + b);
    if (type == "clock") save.SetInt(Config::Sg_clock_free, save.GetInt(Config::Sg_clock_free) + b);
    // Nothing flies for the remaining types, so the wheel starts again at once.
    again();
}

void SpinPanel::bind() {
    onPress(goldStopButton, [this] { goldStop(); });
    onPress(adStopButton, [this] { adStop(); });
    onPress(normalGetButton, [this] { GetButton(false); });
    onPress(adGetButton, [this] { GetButton(true); });
}

using namespace ui;

// Builds the nodes and connects the pointers; the sectors keep placeholder pictures and texts
// until onOpen fills them.
ch::Node* SpinPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, "SpinPanel");
    auto* sp = p->addBehaviour<SpinPanel>();
    const ch::Vec2 size{660, 980};
    ch::Node* w = popUpCard(p, size, "Lucky Wheel", colors::orange);
    sp->Window = w;
    sp->CloseButton = popUpClose(w, size);
    // The order matters: the tuning's img picks from this list counting from 1, and the ninth and
    // tenth have to stay the two cash pictures that kCashPicture relies on.
    sp->spriteList = {"icon/coin", "icon/coin",   "icon/knife", "icon/clock", "icon/gift",
                      "icon/star", "icon/trophy", "icon/crown", "icon/cash",  "icon/cash_us"};

    const ch::Vec2 centre{0, 130};
    image(w, "Rim", "ui/circle", centre, {560, 560}, colors::gold);
    sp->turntable = image(w, "turntable", "ui/wheel", centre, {520, 520});
    for (int i = 0; i < kSectors; ++i) {
        // Sector i sits clockwise from the top, so turning the wheel by i × 45° brings it under
        // the pointer.
        ch::Node* slice = group(sp->turntable, "Sector" + std::to_string(i));
        slice->localRotation = -static_cast<float>(i) * kSectorAngle;
        // Placed 165 units up from the hub within its turned slice, so the offset is the same for
        // each sector and the slice's rotation spreads them around.
        ch::Node* item = group(slice, "spinItem" + std::to_string(i), {0, 165});
        image(item, "Image", "icon/coin", {0, 18}, {74, 74});
        text(item, "Text", "0", {0, -40}, 30, colors::ink);
        sp->spinItemList.push_back(item);
    }
    image(w, "Hub", "ui/circle", centre, {96, 96}, colors::gold);
    image(w, "HubCap", "ui/circle", centre, {64, 64}, colors::orange);
    // An up arrow turned by 180 degrees, so it points down at the wheel from just above its edge:
    // the wheel's radius is 260, the arrow's centre is at 262.
    ch::Node* pointer = image(w, "Pointer", "icon/up", {0, centre.y + 262}, {84, 84}, colors::red);
    pointer->localRotation = 180;

    // The win, over the wheel.
    sp->light_mask =
        image(w, "light_mask", "ui/circle", centre, {560, 560}, {0.05f, 0.06f, 0.1f, 0.8f});
    sp->lightImage = image(w, "lightImage", "ui/rays", centre, {700, 700}, colors::gold);
    sp->rewardImage = image(w, "rewardImage", "icon/coin", centre, {170, 170});
    // Hangs under light_mask, so the text of the win appears and goes with the mask without being
    // switched itself.
    ch::Node* label = group(sp->light_mask, "rewardLabel", {0, -140});
    image(label, "Back", "ui/pill", {0, 0}, {300, 72}, {0.05f, 0.06f, 0.1f, 1});
    sp->rewardText = text(label, "rewardText", "", {0, 0}, 40, colors::gold);

    // Stops: 50 gold or a video.
    sp->stopGroup = group(w, "stopGroup", {0, -285});
    sp->goldStopButton = button(sp->stopGroup, "goldStopButton", "ui/pill_button", {0, 60},
                                {440, 104}, colors::green);
    text(sp->goldStopButton, "Label", "Spin", {-50, 3}, 42);
    image(sp->goldStopButton, "Coin", "icon/coin", {60, 3}, {56, 56});
    text(sp->goldStopButton, "Price", std::to_string(kStopPrice), {122, 3}, 40);
    sp->adStopButton = button(sp->stopGroup, "adStopButton", "ui/pill_button", {0, -70}, {440, 104},
                              colors::magenta);
    image(sp->adStopButton, "Icon", "icon/video", {-120, 3}, {62, 62});
    text(sp->adStopButton, "Label", "Free spin", {30, 3}, 40);

    // Collect: plain or doubled.
    sp->buttonGroup = group(w, "buttonGroup", {0, -285});
    sp->adGetButton = button(sp->buttonGroup, "adGetButton", "ui/pill_button", {0, 60}, {440, 104},
                             colors::magenta);
    image(sp->adGetButton, "Icon", "icon/video", {-120, 3}, {62, 62});
    text(sp->adGetButton, "Label", "Collect x2", {30, 3}, 40);
    sp->normalGetButton = labelButton(sp->buttonGroup, "normalGetButton", "Collect", {0, -70},
                                      {440, 100}, colors::green);
    sp->buttonGroup->setActive(false);

    // Coins and notes fly on the canvas, not in the window, because they head for the counters of
    // the home panel.
    sp->coinLayer = context.canvas;
    // Without a home panel the targets stay null, and cash notes then shrink where they popped up.
    if (ch::Node* home = context.canvas->find("HomePanel")) {
        sp->goldTarget = home->find("goldObj/Icon");
        sp->cashTarget = home->find("cashObj/Icon");
    }
    return p;
}
