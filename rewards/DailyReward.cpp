/*
 * Shows a week of check-in rewards and pays today's. Opening works out the day and fills the
 * cells, and the buttons stay off until the pop-up is shown. Both buttons lead to claim(), which
 * stores gold and day first and then runs a chain: the cell's animation, the close, the coin
 * flight and the counter. now_day links these steps, as a zero-based index into both the cells and
 * the configured rewards.
 */
#include "rewards/DailyReward.h"

#include <memory>
#include <string>
#include <vector>

#include "backend/ConfigRecords.h"
#include "backend/EventId.h"
#include "backend/Tuning.h"
#include "economy/CheckIn.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "rewards/RewardAppear.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
// Days count from 0. A day outside the configured list pays 0: with seven entries, day 6 is the
// last that pays and day 7 gives 0.
int dayReward(ch::Engine& e, int day) {
    const std::vector<std::string>& days = tuning::init(e).checkin;
    return day >= 0 && day < static_cast<int>(days.size())
               ? tuning::toInt(days[static_cast<size_t>(day)])
               : 0;
}
}  // namespace

void DailyReward::onOpen() {
    claiming_ = false;
    for (ch::Node* g : {Day1_3, Day4_6, Day7}) {
        if (!g) continue;
        // The fade needs a canvas group, which is added on the first opening and reused
        // afterwards. Alpha goes back to 0 each time so that onShown can fade the groups in again.
        if (!g->canvasGroup()) g->addCanvasGroup();
        g->canvasGroup()->alpha = 0;
    }
    fillCells();
    setButtons(false);
}

void DailyReward::onShown() {
    auto& tw = engine().tweens();
    double delay = 0;
    for (ch::Node* g : {Day1_3, Day4_6, Day7}) {
        if (g) tw.fade(g, 1, 0.2).setDelay(delay);
        // The delay grows even when a group is missing, so the others keep their places: they
        // start at 0, 0.1 and 0.2 s and are fully visible at 0.2, 0.3 and 0.4 s.
        delay += 0.1;
    }
    setButtons(true);
}

void DailyReward::setButtons(bool on) {
    for (ch::Node* b : {normalButton, adButton})
        if (b && b->button()) b->button()->interactable = on;
}

// Gold is a whole number on every screen, PayPal country or not: only cash has cents.
void DailyReward::fillCells() {
    SaveDataManger save = SaveDataManger::of(engine());
    // Worked out at each opening and then kept, so claim() pays the day the player was shown even
    // if the date changes while the pop-up is up.
    now_day = checkin::today(save, engine().calendar().now());
    for (int i = 0; i < static_cast<int>(rewardItemList.size()); ++i) {
        RewardAppear* cell = rewardItemList[static_cast<size_t>(i)];
        screens::setText(cell->text, std::to_string(dayReward(engine(), i)));
        // With now_day 2, cells 0 and 1 are past, cell 2 (Day 3) can be claimed and cells 3 to 6
        // are still to come.
        if (i < now_day)
            cell->Unclaimable();
        else if (i == now_day)
            cell->Receivable();
        else
            cell->Upcoming();
    }
    // The video button shows the whole doubled sum, not the extra: a day worth 30 reads 60.
    screens::setText(adButtonText, std::to_string(2 * dayReward(engine(), now_day)));
}

// The claim is stored whole at once (the gold and the day); the animation and the coins only
// show it arriving.
void DailyReward::claim(bool doubled) {
    // Both buttons and a finished video can reach this, so the flag lets one claim through per
    // opening. onOpen clears it.
    if (claiming_ || closing()) return;
    claiming_ = true;
    setButtons(false);
    ch::Engine& e = engine();
    SaveDataManger save = SaveDataManger::of(e);
    const int r = dayReward(e, now_day) * (doubled ? 2 : 1);
    // Read before the gold is added, because the report below gives the new balance as this value
    // plus r.
    const int goldBefore = save.GetInt(Config::Sg_gold);
    GameDataManager* data = GameDataManager::instance(e);
    // The payout number ties the landing coins to this claim: landGold gets it back with each
    // share.
    const int payout = data ? data->addGoldFlying(r, "check_in") : 0;
    checkin::storeClaim(save, now_day, e.calendar().now());
    if (doubled) {
        screens::playUISound(e, AudioClipName::Puzzle_Ad_coin);
        screens::playUISound(e, AudioClipName::Puzzle_Ad_coin);
    }
    screens::sendEvent(e, 1211);
    screens::postAttribution(e, EVENT_ID::money_change,
                             {"gold", std::to_string(r), "签到奖励", std::to_string(goldBefore + r),
                              std::to_string(save.GetInt(Config::Sg_allstart))});
    // The counters count up as the coins land, each with its share of the day's gold.
    auto pay = [this, r, payout, &e] {
        ch::Node* target = goldTarget;
        // The callback takes copies and not the panel itself, since it runs as part of closing.
        // The managers are looked up again when they are needed.
        close([r, target, payout, &e] {
            auto land = [&e, payout](int share) {
                if (GameDataManager* d = GameDataManager::instance(e)) d->landGold(payout, share);
            };
            TweenAniController* tac = TweenAniController::instance(e);
            const std::vector<int> shares = checkin::coins(r);
            // Without the animator, or with no coins to fly, the whole sum lands in one call, so
            // the counter still catches up.
            if (!tac || shares.empty()) return land(r);
            // The count is shared so that copies of the landing callback advance the same one. If
            // the shares were 4, 3 and 3, the first three landings would pay those in turn and a
            // fourth would pay nothing.
            auto landed = std::make_shared<size_t>(0);
            tac->GoldPointMove(static_cast<int>(shares.size()), target, {0, 0, 0}, 1,
                               [land, shares, landed] {
                                   if (*landed < shares.size()) land(shares[(*landed)++]);
                               });
        });
    };
    RewardAppear* cell = now_day < static_cast<int>(rewardItemList.size())
                             ? rewardItemList[static_cast<size_t>(now_day)]
                             : nullptr;
    // The cell receives the rest of the chain as its callback. When no cell matches the day, the
    // chain starts directly.
    if (cell)
        cell->Reward(pay);
    else
        pay();
}

void DailyReward::bind() {
    onPress(normalButton, [this] { claim(false); });
    onPress(adButton, [this] {
        // No video is started once a claim is under way, as claim() would refuse its reward.
        if (claiming_) return;
        playRewardVideo(
            engine(),
            [this] {
                if (!node()->activeInHierarchy()) return;
                claim(true);
            },
            "14");
    });
}

using namespace ui;

namespace {
// A day cell: its card, the highlight behind it, the day, the picture and the amount, the
// tick of a day claimed and the claim's light.
RewardAppear* dayCell(ch::Node* cell, int day, ch::Vec2 size, ch::Node* layer) {
    auto* c = cell->addBehaviour<RewardAppear>();
    c->layer = layer;
    // The highlight is 22 larger than the card each way, so it shows as an 11-wide rim: a 180 by
    // 200 card gets one of 202 by 222.
    c->day_light =
        image(cell, "day_light", "ui/round", {0, 0}, {size.x + 22, size.y + 22}, colors::gold);
    image(cell, "Back", "ui/round", {0, 0}, size, {0.89f, 0.92f, 0.98f, 1});
    c->Day = text(cell, "Day", "Day " + std::to_string(day), {0, size.y / 2 - 28}, 28, colors::ink);
    const bool big = day == checkin::kDays;
    c->RewardImageStart = image(cell, "gold_image", big ? "icon/gift" : "icon/coin",
                                {0, big ? 4.0f : 2.0f}, big ? ch::Vec2{96, 96} : ch::Vec2{72, 72});
    c->text = text(cell, "coin_text", "0", {0, -size.y / 2 + 30}, 34, colors::ink);
    c->claimed =
        image(cell, "claimed", "icon/check", {size.x / 2 - 34, 0}, {50, 50}, colors::green);
    c->mask = group(cell, "mask");
    image(c->mask, "light", "ui/rays", {0, 0}, {size.x * 1.6f, size.x * 1.6f}, colors::gold);
    // A starting state only; fillCells sets the real one at each opening.
    c->Upcoming();
    return c;
}
}  // namespace

ch::Node* DailyReward::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, "DailyReward");
    auto* dr = p->addBehaviour<DailyReward>();
    const ch::Vec2 size{660, 1000};
    ch::Node* w = popUpCard(p, size, "Daily Check-in", colors::green);
    dr->Window = w;
    text(w, "Hint", "Miss a day and the week starts again", {0, 400}, 26, colors::inkSoft);
    const ch::Vec2 cell{180, 200};
    dr->Day1_3 = group(w, "Day1_3", {0, 260});
    dr->Day4_6 = group(w, "Day4_6", {0, 40});
    dr->Day7 = group(w, "Day7", {0, -165});
    int day = 1;
    for (ch::Node* g : {dr->Day1_3, dr->Day4_6})
        for (ch::Node* c : row(g, "Day", 3, cell, 22)) {
            c->setName("Day" + std::to_string(day));  // Day1..Day6 across both rows
            // The order matters, since the position in the list is taken as the zero-based day:
            // Day1 goes to index 0 and Day6 to 5, leaving 6 for the wide last cell.
            dr->rewardItemList.push_back(dayCell(c, day++, cell, context.canvas));
        }
    ch::Node* last = group(dr->Day7, "Day7");
    dr->rewardItemList.push_back(dayCell(last, day, {584, 170}, context.canvas));

    dr->adButton = button(w, "adButton", "ui/pill_button", {0, -318}, {440, 104}, colors::magenta);
    image(dr->adButton, "Icon", "icon/video", {-130, 3}, {62, 62});
    dr->adButtonText = text(dr->adButton, "adButtonText", "0", {10, 3}, 42);
    image(dr->adButton, "Coin", "icon/coin", {118, 3}, {56, 56});
    dr->normalButton = labelButton(w, "normalButton", "Claim", {0, -436}, {440, 96}, colors::green);
    // The home screen has to be under the canvas already when this runs, otherwise goldTarget
    // stays null.
    if (ch::Node* home = context.canvas->find("HomePanel"))
        dr->goldTarget = home->find("goldObj/Icon");
    return p;
}
