/*
 * Shows a cash reward, pays it when the player accepts, and keeps further rewards waiting until it
 * is done. offer opens the panel or queues in waiting_; the free button or a finished video leads
 * to collect, which stores the amount and sends the icons off. flight_ names the payout in the
 * air, 0 for none; when its last share has landed, landed clears it and next brings up the
 * following reward. A refusal pays nothing and goes on through afterClose to next.
 */
#include "rewards/CashRewardPanel.h"

#include <memory>

#include "ads/ADManager.h"
#include "backend/ConfigRecords.h"
#include "backend/MessageCenterLogic.h"
#include "economy/CashDataManager.h"
#include "economy/TaskDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "rewards/TaskTip.h"
#include "screens/RatePanel.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
constexpr const char* kShowRefuse = "showRefuse";

// Decides in onOpen which offer is made: free collecting before this flag is set, a video or a
// refusal after it.
bool withdrawalSeen(const ch::Engine& e) {
    return SaveDataManger::of(e).GetBool(LiteralKeys::first_cash_finish);
}
}  // namespace

std::string CashRewardPanel::placementOf(CashOrigin origin) {
    switch (origin) {
        case CashOrigin::Block:
            return "18";
        case CashOrigin::Bouns25:
            return "11";
        case CashOrigin::Package:
            return "22";
        case CashOrigin::Bubble:
            return "21";
        case CashOrigin::Task:
            return "23";
        // Origins without a number of their own share this one, Bouns among them.
        default:
            return "10";
    }
}

std::string CashRewardPanel::reportLabelOf(CashOrigin origin) {
    switch (origin) {
        case CashOrigin::Block:
            return "钻石方块奖励";
        case CashOrigin::Bouns25:
            return "25奖励";
        case CashOrigin::Task:
            return "每日任务";
        // Package, Bubble and Bouns have no case here and share this label, though the first two
        // have their own number in placementOf.
        default:
            return "阶段奖励";
    }
}

void CashRewardPanel::awake() {
    PopUp::awake();
    // The manager tells when the last share has landed, also when a flight was cut short.
    if (auto* cash = CashDataManager::instance(engine()))
        cashListener_ = cash->addListener([this](int) {
            // The manager also reports changes that are not this panel's; with nothing in the air
            // they are ignored.
            if (flight_ == 0) return;
            if (auto* c = CashDataManager::instance(engine()); c && !c->isFlying(flight_)) landed();
        });
}

void CashRewardPanel::onDestroy() {
    // The listener captures this panel, so it must not outlive it.
    if (auto* cash = CashDataManager::instance(engine()); cash && cashListener_)
        cash->removeListener(cashListener_);
    PopUp::onDestroy();
}

void CashRewardPanel::offer(CashOrigin origin, int count) {
    // A panel on screen or a payout in the air would be overwritten, so the reward waits; next
    // offers it again later.
    if (node()->activeSelf() || flight_ != 0) {
        waiting_.emplace_back(origin, count);
        return;
    }
    CashDataManager* cash = CashDataManager::instance(engine());
    if (!cash) return;
    // count multiplies the origin's amount: 3 times 20 opens the panel with 60.
    open(count * cash->getRewardCashNumber(origin), origin);
    // A number milestone's cash is reported once the player is shown it.
    if (origin == CashOrigin::Bouns || origin == CashOrigin::Bouns25)
        GameOutlets::of(engine()).events->SendEvent(1101);
}

void CashRewardPanel::open(int amount, CashOrigin origin) {
    // Set before PopUp::open, because onOpen already reads the amount.
    puzzle_number = amount;
    cashOrigin = origin;
    PopUp::open();
}

void CashRewardPanel::onOpen() {
    const bool seen = withdrawalSeen(engine());
    screens::setActive(freeButton, !seen);
    screens::setActive(adButton, seen);
    // The refuse button comes a second late, so the video is the first thing offered.
    screens::setActive(normalButton, false);
    // A timer left from the last opening could show the refuse button too early, or beside the
    // free offer.
    stopTimer(kShowRefuse);
    if (seen)
        after(
            1, [this] { screens::setActive(normalButton, true); }, kShowRefuse);
    screens::setActive(numberImage, true);
    screens::setActive(puzzleImage, true);
    screens::setActive(puzzle, false);
    const std::string note = screens::cashIcon(engine());
    for (ch::Node* n : {numberImage, puzzleImage, puzzle})
        if (n && n->image()) n->image()->picture = note;
    screens::setText(rewardPuzzleText, "+" + screens::cashText(engine(), puzzle_number));
}

void CashRewardPanel::onShown() {
    if (!lightImage) return;
    screens::turnForever(engine(), lightImage, 4);
}

void CashRewardPanel::onDisable() {
    // The turn started in onShown has no end of its own, so it is stopped when the panel goes off.
    if (lightImage) engine().tweens().killTarget(lightImage);
}

void CashRewardPanel::bind() {
    onPress(normalButton, [this] {
        if (ADManager* ads = ADManager::instance(engine())) ads->NoThanksAddCount();
        // The next reward waits for the panel to close, because offer would only queue it again
        // while the panel is active.
        close([this] {
            afterClose();
            next();
        });
    });
    onPress(adButton, [this] {
        playRewardVideo(
            engine(),
            [this] {
                // A video that ends once the panel is closing or hidden pays nothing and reports
                // nothing.
                if (closing() || !node()->activeInHierarchy()) return;
                stopTimer(kShowRefuse);
                // Read before collect stores the reward, so the sum reported below is the balance
                // after it: 100 held and 20 won gives 120.
                const int stored = SaveDataManger::of(engine()).GetInt(Config::cash_number);
                screens::postAttribution(
                    engine(), EVENT_ID::money_change,
                    {"diamond", std::to_string(puzzle_number), reportLabelOf(cashOrigin),
                     std::to_string(stored + puzzle_number),
                     std::to_string(SaveDataManger::of(engine()).GetInt(Config::Sg_allstart))});
                // Copied first, because collect may lead on to the next reward, which overwrites
                // cashOrigin.
                const CashOrigin origin = cashOrigin;
                collect();
                if (origin == CashOrigin::Task) screens::sendEvent(engine(), 1232);
            },
            placementOf(cashOrigin));
    });
    onPress(freeButton, [this] {
        screens::postAttribution(engine(), EVENT_ID::guide_step, {"3", "Free钻石"});
        collect();
    });
}

// The whole amount is stored now; the icons only show it arriving, so a game closed while
// they fly has lost nothing.
void CashRewardPanel::collect() {
    // The panel is closing from the first accepted press on, so a second one cannot pay again.
    if (closing()) return;
    CashDataManager* cash = CashDataManager::instance(engine());
    if (!cash) return;
    const int amount = puzzle_number;
    const int payout = cash->addCashFlying(amount, cashOriginName(cashOrigin));
    // Stays 0 when nothing is in the air; otherwise it makes offer queue new rewards from now on.
    if (cash->isFlying(payout)) flight_ = payout;
    screens::playUISound(engine(), AudioClipName::Puzzle_Ad_coin);
    close([this, amount, payout] {
        ch::Engine& e = engine();
        // Taken before any share lands: landing resets flight_ through the listener, and a later
        // look would make landed run twice.
        const bool nothingFlies = flight_ == 0;
        const std::vector<int> shares = CashDataManager::payoutSplit(amount);
        // Shared by all copies of land, so each call takes the following share; calls beyond the
        // last one do nothing.
        auto count = std::make_shared<size_t>(0);
        auto land = [&e, shares, count, payout] {
            if (*count >= shares.size()) return;
            if (auto* c = CashDataManager::instance(e)) c->landCash(payout, shares[(*count)++]);
        };
        TweenAniController* tac = TweenAniController::instance(e);
        if (tac && puzzle)
            tac->PuzzleMove(static_cast<int>(shares.size()), puzzle, flightTarget(), land);
        if (auto* center = MessageCenterLogic::GetInstance(e)) center->Send("CashStart");
        // The rating request waits for the cash to land: the player sees the payout first.
        rateWhenLanded_ = !showTaskTipIfDue();
        // Without an animation the shares are landed here in one go. It comes after
        // rateWhenLanded_ is set, because landing the last share can call landed, which reads it.
        if (!tac || !puzzle)
            for (size_t i = 0; i < shares.size(); ++i) land();
        if (nothingFlies) landed();
    });
}

// The last icon has landed (or the payout had none to fly).
void CashRewardPanel::landed() {
    // Cleared first: the listener then ignores further reports, and next is free to open a reward.
    flight_ = 0;
    if (auto* center = MessageCenterLogic::GetInstance(engine())) center->Send("CashFinish");
    // With rewards still waiting the rating request is dropped, not postponed, so it does not get
    // between them.
    if (rateWhenLanded_ && waiting_.empty()) askRating();
    rateWhenLanded_ = false;
    next();
}

ch::Node* CashRewardPanel::flightTarget() const {
    if (cashButton && cashButton->activeInHierarchy()) return cashButton;
    if (homeCash && homeCash->activeInHierarchy()) return homeCash;
    // Neither is visible: the game screen's button still serves as the target, and it may be null.
    return cashButton;
}

// After a refusal no cash flies, so the tip or the rating request can come at once; the tip goes
// first and replaces the request.
void CashRewardPanel::afterClose() {
    if (!showTaskTipIfDue()) askRating();
}

// A new 10, 15 or 20 is a good moment to ask a player who has not rated the game yet.
void CashRewardPanel::askRating() {
    if (cashOrigin != CashOrigin::Bouns ||
        SaveDataManger::of(engine()).GetBool(Config::Sg_ready_rate))
        return;
    if (UIManager* ui = UIManager::instance(engine())) ui->open<RatePanel>();
}

// The daily tasks' opening tip, when a finished task asked for one and the task now in
// progress is not the one for videos.
bool CashRewardPanel::showTaskTipIfDue() {
    TaskDataManager* tasks = TaskDataManager::instance(engine());
    TaskTip* tip = TaskTip::instance(engine());
    // True is returned only after the tip was shown, since both callers skip the rating request on
    // it.
    if (!tasks || !tip || !tasks->needShowTip) return false;
    const DailyBonusData* task = tasks->getInWorkData();
    if (!task || task->taskKey == "rewarded") return false;
    tip->showInitTips();
    return true;
}

void CashRewardPanel::next() {
    if (waiting_.empty() || node()->activeSelf() || flight_ != 0) return;
    // Copied out before the erase, which destroys the front entry. The oldest reward goes first.
    const auto [origin, count] = waiting_.front();
    waiting_.erase(waiting_.begin());
    offer(origin, count);
}

using namespace ui;

ch::Node* CashRewardPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* cp = p->addBehaviour<CashRewardPanel>();
    ch::Node* w = popUpCard(p, {580, 720}, "Cash reward!", colors::green);
    cp->Window = w;
    cp->lightImage = image(w, "lightImage", "ui/glow", {0, 150}, {380, 380}, colors::gold);
    cp->numberImage = image(w, "numberImage", "icon/cash", {0, 150}, {230, 230});
    // Outside the card, which shrinks away before the icons leave from the note's place.
    cp->puzzle = image(p, "puzzle", "icon/cash", {0, 150}, {110, 110});
    cp->puzzle->setActive(false);
    ch::Node* reward = group(w, "Reward", {0, -10});
    cp->puzzleImage = image(reward, "puzzleImage", "icon/cash", {-100, 0}, {84, 84});
    cp->rewardPuzzleText = text(reward, "rewardPuzzleText", "+0", {30, 0}, 56, colors::ink);
    // In the same place as adButton; onOpen shows one of the two.
    cp->freeButton = labelButton(w, "freeButton", "Collect", {0, -150}, {420, 110}, colors::green);
    cp->adButton = button(w, "adButton", "ui/pill_button", {0, -150}, {420, 110}, colors::magenta);
    image(cp->adButton, "Icon", "icon/video", {-120, 3}, {66, 66});
    text(cp->adButton, "Label", "Collect", {30, 3}, 42);
    cp->normalButton = button(w, "normalButton", "ui/plain", {0, -270}, {300, 70}, {1, 1, 1, 0});
    text(cp->normalButton, "Label", "No, thanks", {0, 0}, 32, colors::inkSoft);
    // Both targets are found by node path, so renaming those nodes would leave the icons without a
    // goal.
    if (context.gamePanel) cp->cashButton = context.gamePanel->find("TitleBar/CashButton/Icon");
    if (context.canvas) cp->homeCash = context.canvas->find("HomePanel/cashObj");
    return p;
}
