/*
 * Runs a deal of boxes from the opening show to the last payout, or shows the key count when too
 * few keys are held. A tap takes the next entry of userRewardList; showWin presents it, GetButton
 * collects it once or doubled, GetReward stores it and sends pictures flying, and UseCaseKeyFinish
 * frees the boxes for another tap or ends the deal. GetCaseCOunt is the index of the current
 * payout, and MaskObj blocks the boxes between these steps. deal_ rises at each opening and each
 * end, so late callbacks can compare their own copy with it and give up.
 */
#include "rewards/CasePanel.h"

#include <utility>

#include "economy/CaseCash.h"
#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "rewards/CaseAni.h"
#include "rewards/CaseKeyRow.h"
#include "screens/GamePanel.h"
#include "screens/RewardVideo.h"
#include "screens/ScreenKit.h"
#include "screens/TweenAniController.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {
constexpr double kShowWait = 0.8;  // before the first content flies
// One flying coin stands for this much gold: a payout of 20 sends 4 coins. The landing callback in
// GetReward counts up by a literal 5, so the two must change together.
constexpr int kGoldPerCoin = 5;

// Does nothing for a missing node or one without an image, so callers can pass the result of
// find() straight in.
void setPicture(ch::Node* n, const std::string& picture) {
    if (n && n->image()) n->image()->picture = picture;
}
void setInteractable(ch::Node* n, bool on) {
    if (n && n->button()) n->button()->interactable = on;
}
void sendEvent(ch::Engine& e, int code, std::optional<std::string> p1 = std::nullopt,
               std::optional<std::string> p2 = std::nullopt) {
    GameOutlets::of(e).events->SendEvent(code, std::move(p1), std::move(p2));
}
}  // namespace

// Fills from the left: held = 2 paints a and b as held and c as spent. Zero or less spends all
// three, 3 or more fills the row.
void showKeys(ch::Node* a, ch::Node* b, ch::Node* c, int held) {
    ch::Node* keys[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        setPicture(keys[k], k < held ? CasePanel::HaveKey : CasePanel::NotHaveKey);
}

void CasePanel::ShowCasePanel(ch::Engine& engine) {
    if (screens::cashHidden(engine)) return;
    if (UIManager* ui = UIManager::instance(engine)) ui->open<CasePanel>();
}

void CasePanel::ShowCasePanelInCLick(ch::Engine& engine) {
    UIManager* ui = UIManager::instance(engine);
    // Checked before the event goes out, so a press that cannot open the screen is not logged as
    // an opening.
    if (!ui || !ui->popUp<CasePanel>()) return;
    sendEvent(engine, 1612, std::to_string(SaveDataManger::of(engine).GetInt(Config::key_count)));
    ui->open<CasePanel>();
}

// Looked up anew at each use and possibly null, which is why the callers test it before they touch
// the deal.
CaseKeyDatamanager* CasePanel::data() const {
    return CaseKeyDatamanager::instance(engine());
}

std::string CasePanel::pictureOf(CaseItem item) const {
    switch (item) {
        case CaseItem::gold:
            return "icon/coin";
        case CaseItem::cash:
            return screens::paypalCountry(const_cast<ch::Engine&>(engine())) ? "icon/cash_us"
                                                                             : "icon/cash";
        case CaseItem::knife:
            return "icon/knife";
        case CaseItem::hourglass:
            return "icon/clock";
    }
    // Reached only by a value outside the four kinds above; it then shows as a coin.
    return "icon/coin";
}

std::string CasePanel::amountText(const CaseInfo& c) const {
    // Cash goes through cashText for its formatting; the other kinds are plain counts.
    if (c.caseItem == CaseItem::cash)
        return screens::cashText(const_cast<ch::Engine&>(engine()), c.ItemCount);
    return std::to_string(c.ItemCount);
}

void CasePanel::onOpen() {
    // From here on, callbacks still pending from an earlier opening hold an old number and drop
    // out.
    ++deal_;
    collecting_ = false;
    // Timers of an unfinished show would otherwise raise boxes in the middle of the new one.
    stopAllTimers();
    screens::setActive(light_mask, false);
    screens::setActive(WatchAdsBtn, false);
    CaseKeyDatamanager* cases = data();
    const int keys = cases ? cases->keyCount() : 0;
    if (keys > CaseKeyDatamanager::kKeysPerCase - 1) {
        // The boxes stay blocked through the whole show; boxShuffled or the skip button lifts
        // this.
        screens::setActive(MaskObj, true);
        // A surplus is cut down to the price of one case, so keys beyond it do not carry over.
        cases->setKeyCount(CaseKeyDatamanager::kKeysPerCase);
        // The first tap raises this to 0, the index of the first payout.
        GetCaseCOunt = -1;
        ReadClickBtn = -1;
        // A deal that already exists is used again; RefreshList runs only when there is none.
        if (!cases->hasDeal()) cases->RefreshList();
        for (CaseAni* box : RealCaseList) box->RewardInitialization();
        screens::setActive(BackBtn, false);
        screens::setActive(CLoseBtn, true);
        screens::setActive(GetCaseObj, true);
        // This button being active is also the flag that the show is running: startShow's
        // callbacks ask for it.
        screens::setActive(CloseTweenBtn, true);
        screens::setActive(NotCaseObj, false);
        dealPictures();
        startShow();
        return;
    }
    screens::setActive(NotCaseObj, true);
    screens::setActive(GetCaseObj, false);
    screens::setActive(CLoseBtn, false);  // leaving here keeps the keys: only OK closes
    // Fewer keys than a case needs: the row shows them and nothing is dealt. A count outside 0 to
    // 2 leaves the row as it was.
    if (keys >= 0 && keys <= 2) showKeys(NotKey_a, NotKey_b, NotKey_c, keys);
}

// The boxes are shuffled, then box i of the shuffled order shows the kind of slot i.
void CasePanel::dealPictures() {
    // Only the copy is shuffled. RealCaseList keeps the screen order, because bind and CaseCLick
    // address a box by its index there.
    CaseBoxList = RealCaseList;
    const int n = static_cast<int>(CaseBoxList.size());
    for (int p = 0; p < n; ++p)
        std::swap(CaseBoxList[static_cast<size_t>(p)],
                  CaseBoxList[static_cast<size_t>(engine().random().range(0, n))]);
    const CaseKeyDatamanager* cases = data();
    // These pictures serve the show. CaseCLick later replaces a box's content with the next entry
    // of userRewardList, so what a box shows here does not decide what it pays. The loop stops at
    // the shorter of the two lists.
    for (size_t i = 0; i < CaseBoxList.size() && cases && i < cases->caseList.size(); ++i)
        CaseBoxList[i]->setContent(pictureOf(cases->caseList[i].caseItem), "");
    showKeys(Key_a, Key_b, Key_c, 3);
}

// Raises the boxes one after another in shuffled order: the first after 0.9 s, the second after
// 1.0 s, the sixth after 1.4 s. Each reports to boxShuffled when its RewardUp is through. The
// timers share the name "show", so one stopTimer call cancels those still waiting.
void CasePanel::startShow() {
    shuffled_ = 0;
    for (size_t i = 0; i < CaseBoxList.size(); ++i) {
        CaseAni* box = CaseBoxList[i];
        // Asked through a callback, so the box sees a skip that happens while it is already
        // moving.
        box->showRunning = [this] { return screens::active(CloseTweenBtn); };
        after(
            kShowWait + static_cast<double>(i + 1) * 0.1,
            [this, box] {
                if (screens::active(CloseTweenBtn)) box->RewardUp([this] { boxShuffled(); });
            },
            "show");
    }
}

// The last box back in its place opens the deal to taps.
void CasePanel::boxShuffled() {
    // Counts finished boxes: with six, the first five calls return here and the sixth unlocks the
    // screen. startShow resets the count.
    if (++shuffled_ < static_cast<int>(CaseBoxList.size())) return;
    screens::setActive(MaskObj, false);
    screens::setActive(CloseTweenBtn, false);
}

// Ends the show early. The button is hidden first, so showRunning already answers false when
// StopTween runs; then the waiting timers and the moving boxes are stopped, and the mask comes off
// last.
void CasePanel::CloseTweenBtnCLick() {
    screens::setActive(CloseTweenBtn, false);
    stopTimer("show");
    for (CaseAni* box : RealCaseList) box->StopTween();
    screens::setActive(MaskObj, false);
}

// Opens the tapped box with the next payout in line: the order of taps picks the prize, not the
// box. Taps are ignored while the mask or the win is up, so one payout is in progress at a time.
void CasePanel::CaseCLick(int index) {
    if (index < 0 || index >= static_cast<int>(RealCaseList.size()) || screens::active(MaskObj) ||
        screens::active(light_mask))
        return;
    sendEvent(engine(), 1614);
    ++GetCaseCOunt;
    // The third box (index 2) uses the last key, so the video key is offered from then on; the
    // fourth tap makes the test false and hides it again.
    screens::setActive(WatchAdsBtn, GetCaseCOunt == 2);
    // Stays up until UseCaseKeyFinish, so no second box can be opened while this payout is still
    // to be collected.
    screens::setActive(MaskObj, true);
    ReadClickBtn = index;
    const CaseKeyDatamanager* cases = data();
    if (!cases || GetCaseCOunt >= static_cast<int>(cases->userRewardList.size())) {
        ch::Log::warn("CasePanel: no payout for box " + std::to_string(GetCaseCOunt + 1));
        // Any value above 2 takes the default branch of UseCaseKeyFinish, which shows the Done
        // button, so a short payout list cannot leave the player stuck behind the mask.
        GetCaseCOunt = 3;  // the deal ends here
        UseCaseKeyFinish(false);
        return;
    }
    // A copy, because the callback below runs later, when the list may have been renewed.
    const CaseInfo payout = cases->userRewardList[static_cast<size_t>(GetCaseCOunt)];
    CaseAni* box = RealCaseList[static_cast<size_t>(index)];
    box->setContent(pictureOf(payout.caseItem), "X" + amountText(payout));
    const int deal = deal_;
    box->GetRewardBox([this, deal, payout] {
        // The win must not pop up over a new deal or on a screen that has been hidden meanwhile.
        if (deal == deal_ && node()->activeSelf()) showWin(payout);
    });
}

void CasePanel::showWin(const CaseInfo& payout) {
    screens::setText(RewardText, "X " + amountText(payout));
    CaseInfo twice = payout;
    // Only for display: a win of 20 puts 40 on the video button. GetReward does its own doubling
    // from the stored payout.
    twice.ItemCount *= 2;
    if (adGetButton) {
        screens::setText(adGetButton->find("Label"), amountText(twice));
        setPicture(adGetButton->find("Kind"), pictureOf(payout.caseItem));
    }
    screens::playUISound(engine(), AudioClipName::Puzzle_DailyReward);
    screens::setActive(light_mask, true);
    auto& tw = engine().tweens();
    if (lightImage) {
        screens::setActive(lightImage, true);
        // Removes what an earlier win left running on this node, above all the endless turn,
        // before the new tweens start.
        tw.killTarget(lightImage);
        lightImage->localScale = {0, 0, 1};
        tw.scale(lightImage, {0.67f, 0.67f, 1}, 0.2).setDelay(0.3).setTarget(lightImage);
        tw.rotate(lightImage, lightImage->localRotation - 360, 6)
            .setDelay(0.3)
            .setLoops(-1)
            .setTarget(lightImage);
    }
    // Both buttons stay dead and transparent until the prize has popped in; the inner onComplete
    // below turns them on.
    enableCollect(false);
    if (buttonGroup && buttonGroup->canvasGroup()) buttonGroup->canvasGroup()->alpha = 0;
    if (!rewardImage) return;
    setPicture(rewardImage, pictureOf(payout.caseItem));
    screens::setActive(rewardImage, true);
    tw.killTarget(rewardImage);
    rewardImage->localScale = {0, 0, 1};
    const int deal = deal_;
    // Grows past its size to 1.5 in 0.3 s, then settles back to 1 in another 0.3 s, and only then
    // do the buttons fade in.
    tw.scale(rewardImage, {1.5f, 1.5f, 1}, 0.3)
        .setEase(ch::Ease::InBack)
        .setTarget(rewardImage)
        .onComplete([this, deal] {
            auto& t = engine().tweens();
            t.scale(rewardImage, {1, 1, 1}, 0.3)
                .setEase(ch::Ease::InBack)
                .setTarget(rewardImage)
                .onComplete([this, deal] {
                    // Without this test a leftover animation could enable the buttons of a later
                    // deal's win.
                    if (deal != deal_) return;
                    engine().tweens().fade(buttonGroup, 1, 0.5).setTarget(buttonGroup);
                    enableCollect(true);
                });
        });
}

void CasePanel::enableCollect(bool on) {
    setInteractable(normalGetButton, on);
    setInteractable(adGetButton, on);
}

// Both ways to take the win end in the same collect step, with factor 1 or, after a video, 2. The
// first test turns away a second press while a payout is on its way and a press without a win on
// screen.
void CasePanel::GetButton(bool isad) {
    if (collecting_ || !screens::active(light_mask)) return;
    auto collect = [this](int i) {
        collecting_ = true;
        sendEvent(engine(), 1202);
        screens::setActive(lightImage, false);
        if (lightImage) engine().tweens().killTarget(lightImage);
        screens::setActive(rewardImage, false);
        GetReward(i, i > 1);
    };
    if (!isad) return collect(1);
    const int deal = deal_;
    playRewardVideo(
        engine(),
        [this, deal, collect] {
            // The video may end after the player has left, started another deal or collected the
            // win already; the payout is then not made again.
            if (deal != deal_ || closing() || !node()->activeSelf() || collecting_) return;
            // After a video the win disappears at once; the plain way keeps it up until finish
            // runs in GetReward.
            screens::setActive(light_mask, false);
            collect(2);
        },
        "25");
}

// The whole payout is stored the moment it is collected (with the key it spends); what flies
// afterwards only shows it arriving, so leaving the game meanwhile loses nothing.
void CasePanel::GetReward(int i, bool doubled) {
    enableCollect(false);
    CaseKeyDatamanager* cases = data();
    if (GetCaseCOunt > 3) GetCaseCOunt = 3;
    // No payout belongs to this index: nothing is stored and no key is spent, the win is closed
    // and the step is finished.
    if (GetCaseCOunt == -1 || !cases ||
        GetCaseCOunt >= static_cast<int>(cases->userRewardList.size())) {
        screens::setActive(light_mask, false);
        UseCaseKeyFinish(false);
        return;
    }
    const CaseInfo payout = cases->userRewardList[static_cast<size_t>(GetCaseCOunt)];
    // n is the single win and total what is really paid: 20 with i = 2 stores 40.
    const int n = payout.ItemCount, total = n * i;
    // The key is spent here, along with the payout, not when the box is tapped. For the fourth box
    // this is the key added by WatchAdsBtnCLick.
    if (cases->keyCount() > 0) cases->ReduceCaseKey(1);
    ch::Engine& e = engine();
    const int deal = deal_;
    // Runs when the pictures have arrived. The payout is stored by then, so dropping out for an
    // old deal skips only the screen's next step.
    auto finish = [this, deal, doubled] {
        if (deal != deal_) return;
        screens::setActive(light_mask, false);
        UseCaseKeyFinish(doubled);
    };
    GamePanel* gp = GamePanel::instance(e);
    const SaveDataManger save = SaveDataManger::of(e);
    switch (payout.caseItem) {
        case CaseItem::gold: {
            sendEvent(e, 1615, "1", std::to_string(total));
            // Read before paying, so the counter can start from the old amount.
            const int before = save.GetInt(Config::Sg_gold);
            if (GameDataManager* gd = GameDataManager::instance(e))
                gd->addGold(total, "cases");
            else
                save.SetInt(Config::Sg_gold, before + total);
            // Whole coins only: a win of 20 doubled gives 2 * (20 / 5) = 8 coins, a win of 3 gives
            // none and finishes at once.
            const int coins = i * (n / kGoldPerCoin);
            TweenAniController* tac = TweenAniController::instance(e);
            if (coins <= 0 || !tac) return finish();
            // The counter counts up as the coins land.
            ch::Node* label = gp ? gp->GoldText : nullptr;
            screens::setText(label, std::to_string(before));
            // Shared, so the count survives this method and stays common to all copies of the
            // callback.
            auto landed = std::make_shared<int>(0);
            // The coins of the single win: 4 of the 8 above. The deal goes on after those, while
            // the doubled half is still landing; without doubling this is the last coin.
            const int keyStepAt = n / kGoldPerCoin;
            tac->GoldPointMove(
                coins, goldTarget, {0, 0, 0}, 0.667f,
                [&e, label, landed, before, coins, keyStepAt, finish] {
                    ++*landed;
                    GameOutlets::of(e).sound->playGoldSound();
                    // From 100, a win of 20 shows 105, 110 and 115; the last coin shows the stored
                    // gold itself, so a remainder lost in the division or a change made meanwhile
                    // still comes out right.
                    screens::setText(
                        label, *landed == coins
                                   ? std::to_string(SaveDataManger::of(e).GetInt(Config::Sg_gold))
                                   : std::to_string(before + *landed * 5));
                    if (*landed == keyStepAt) finish();
                });
            return;
        }
        case CaseItem::cash: {
            sendEvent(e, 1615, "0", std::to_string(total));
            const int before = save.GetInt(Config::cash_number);
            payCash(e, total, CashOrigin::cases);
            ch::Node* label = gp ? gp->CashButtonText : nullptr;
            const std::vector<int> icons = cashIcons(total);
            auto landed = std::make_shared<int>(0);
            auto sum = std::make_shared<int>(before);
            const std::string picture = pictureOf(CaseItem::cash);
            for (size_t k = 0; k < icons.size(); ++k) {
                // The picture's part of the total, added to the counter when it lands.
                const int share = icons[k];
                const bool last = k + 1 == icons.size();
                // Pictures start 0.15 s apart and each takes the same time, so the one started
                // last also lands last and can close the step. It shows the stored cash instead of
                // the running sum.
                flyPicture(picture, cashTarget, 0.15 * static_cast<double>(k),
                           [&e, label, landed, sum, share, last, finish] {
                               ++*landed;
                               *sum += share;
                               screens::setText(
                                   label, screens::cashText(e, last ? SaveDataManger::of(e).GetInt(
                                                                          Config::cash_number)
                                                                    : *sum));
                               if (last) finish();
                           });
            }
            return;
        }
        case CaseItem::knife:
        case CaseItem::hourglass: {
            sendEvent(e, 1615, "2", std::to_string(total));
            const bool knife = payout.caseItem == CaseItem::knife;
            const std::string& key = knife ? Config::Sg_knife_free : Config::Sg_clock_free;
            // One picture flies whatever the amount; the full total is added to the free uses
            // here, before it leaves.
            save.SetInt(key, save.GetInt(key) + total);
            flyPicture(pictureOf(payout.caseItem), knife ? knifeTarget : clockTarget, 0,
                       [&e, finish] {
                           if (GamePanel* g = GamePanel::instance(e)) g->skillChange();
                           finish();
                       });
            return;
        }
    }
}

// Brings the screen back after a payout: corrects the number on the box, repaints the keys, and
// frees the boxes or ends the deal according to how many were opened.
void CasePanel::UseCaseKeyFinish(bool doubled) {
    collecting_ = false;
    const CaseKeyDatamanager* cases = data();
    // The box was labelled with the single win when tapped, so after a doubled one "X20" becomes
    // "X40". Both indexes are checked, since either may be -1.
    if (doubled && cases && ReadClickBtn >= 0 &&
        ReadClickBtn < static_cast<int>(RealCaseList.size()) && GetCaseCOunt >= 0 &&
        GetCaseCOunt < static_cast<int>(cases->userRewardList.size())) {
        CaseInfo twice = cases->userRewardList[static_cast<size_t>(GetCaseCOunt)];
        twice.ItemCount *= 2;
        CaseAni* box = RealCaseList[static_cast<size_t>(ReadClickBtn)];
        screens::setText(box->RewardNumber, "X" + amountText(twice));
    }
    enableCollect(true);
    switch (GetCaseCOunt) {
        case 0:
            // One box opened leaves two keys, and the mask comes off for the next tap.
            showKeys(Key_a, Key_b, Key_c, 2);
            screens::setActive(MaskObj, false);
            break;
        case 1:
            showKeys(Key_a, Key_b, Key_c, 1);
            screens::setActive(MaskObj, false);
            break;
        case 2:
            // The mask stays up here: WatchAdsBtnCLick takes it off once a video has earned the
            // fourth key.
            showKeys(Key_a, Key_b, Key_c, 0);  // only the video key is left
            break;
        default:
            showKeys(Key_a, Key_b, Key_c, 0);
            // The deal is over: the mask stays on the boxes, and Done takes the place of the close
            // button.
            GetCaseCOunt = -1;
            screens::setActive(BackBtn, true);
            screens::setActive(CLoseBtn, false);
            screens::setActive(MaskObj, true);
            break;
    }
}

void CasePanel::WatchAdsBtnCLick() {
    const int deal = deal_;
    playRewardVideo(
        engine(),
        [this, deal] {
            // A video that ends after the screen was left must not unlock the boxes or add a key
            // to another deal.
            if (deal != deal_ || closing() || !node()->activeSelf()) return;
            showKeys(Key_a, Key_b, Key_c, 1);
            screens::setActive(WatchAdsBtn, false);
            screens::setActive(MaskObj, false);
            if (CaseKeyDatamanager* cases = data()) cases->AddCaseKey(1);
        },
        "26");
}

void CasePanel::CLoseBtnClick() {
    close([this] {
        if (CaseKeyDatamanager* cases = data()) cases->ClearCaseKey();
        commonEnd();
    });
}

void CasePanel::ActiveCLoseBtnClick() {
    close([this] {
        CaseKeyDatamanager* cases = data();
        // The keys are counted before ClearCaseKey, so the event tells how many the player gave
        // up.
        sendEvent(engine(), 1616, std::to_string(cases ? cases->keyCount() : 0));
        if (cases) cases->ClearCaseKey();
        commonEnd();
    });
}

// Leaves the view for too few keys; unlike the two ways out above, it does not clear them, so the
// player goes on collecting.
void CasePanel::CLoseNotBtnClick() {
    close([this] { commonEnd(); });
}

// Shared by the three ways out. Raising deal_ here cuts off flights and videos still under way, so
// they cannot move a closed screen forward.
void CasePanel::commonEnd() {
    screens::setActive(MaskObj, false);
    screens::setActive(WatchAdsBtn, false);
    GetCaseCOunt = -1;
    ++deal_;
    // The next opening makes a new deal.
    if (CaseKeyDatamanager* cases = data()) cases->ReviewCaseList();
}

// Presses the way out that is now on screen: OK, then Done, then the close button. It does nothing
// while a win is up, so a prize cannot be skipped by accident.
void CasePanel::escape() {
    if (closing() || screens::active(light_mask)) return;
    if (screens::active(NotCaseObj)) return screens::press(NotCloseBtn);
    if (screens::active(BackBtn)) return screens::press(BackBtn);
    screens::press(CLoseBtn);
}

void CasePanel::bind() {
    onPress(CloseTweenBtn, [this] { CloseTweenBtnCLick(); });
    for (size_t i = 0; i < RealCaseList.size(); ++i)
        onPress(RealCaseList[i]->node(), [this, i] { CaseCLick(static_cast<int>(i)); });
    onPress(normalGetButton, [this] { GetButton(false); });
    onPress(adGetButton, [this] { GetButton(true); });
    onPress(WatchAdsBtn, [this] { WatchAdsBtnCLick(); });
    // Mind the names: the close button of a running deal goes to ActiveCLoseBtnClick, which logs
    // the keys, and Done goes to CLoseBtnClick.
    onPress(CLoseBtn, [this] { ActiveCLoseBtnClick(); });
    onPress(BackBtn, [this] { CLoseBtnClick(); });
    onPress(NotCloseBtn, [this] { CLoseNotBtnClick(); });
}

// A picture leaves the win for a counter of the game screen, growing and shrinking on the way.
void CasePanel::flyPicture(const std::string& picture, ch::Node* to, double delay,
                           std::function<void()> arrived) {
    // On the canvas the copy does not depend on the panel staying open; the panel itself is the
    // fallback.
    ch::Node* layer = flyLayer ? flyLayer : node();
    ch::Node* copy = layer->addChild("CaseFly");
    auto& im = copy->addImage();
    im.picture = picture;
    im.size = {120, 120};
    // The copy must not catch taps meant for what lies beneath it.
    im.raycastTarget = false;
    const ch::Vec3 from = RewardObj ? RewardObj->worldPosition() : ch::Vec3{0, 0, 0};
    copy->setWorldPosition(from);
    copy->localScale = {0, 0, 1};
    auto& tw = engine().tweens();
    // Two stages: 0.4 s to grow in place, then 0.8 s to move and shrink together, so it arrives
    // 1.2 s after its delay.
    tw.scale(copy, {1.2f, 1.2f, 1}, 0.4).setDelay(delay).setEase(ch::Ease::OutBack);
    // Without a target it stays where it is but still completes, so arrived is called and the
    // payout step can end.
    const ch::Vec3 target = to ? to->worldPosition() : from;
    tw.scale(copy, {0.45f, 0.45f, 1}, 0.8).setDelay(delay + 0.4).setEase(ch::Ease::InExpo);
    tw.move(copy, target, 0.8)
        .setDelay(delay + 0.4)
        .setEase(ch::Ease::InBack)
        .onComplete([copy, arrived = std::move(arrived)] {
            copy->destroy();
            if (arrived) arrived();
        });
}

using namespace ui;

namespace {
// A row of three keys on a dark pill.
void keyRow(ch::Node* parent, const std::string& name, ch::Vec2 at, ch::Node*& a, ch::Node*& b,
            ch::Node*& c) {
    ch::Node* row = group(parent, name, at);
    image(row, "Back", "ui/pill", {0, 0}, {330, 104}, {0.18f, 0.2f, 0.3f, 1});
    // Pointers to the caller's own fields, so the loop fills them; the keys stand at x = -100, 0
    // and 100.
    ch::Node** keys[3] = {&a, &b, &c};
    const char* names[3] = {"Key_a", "Key_b", "Key_c"};
    for (int k = 0; k < 3; ++k)
        *keys[k] = image(row, names[k], CasePanel::HaveKey,
                         {-100.0f + 100.0f * static_cast<float>(k), 0}, {88, 88});
}
}  // namespace

ch::Node* CasePanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* cp = p->addBehaviour<CasePanel>();
    ch::Node* w = popUpCard(p, {640, 900}, "Lucky cases", colors::orange);
    cp->Window = w;
    cp->CLoseBtn = popUpClose(w, {640, 900});

    // The deal: six boxes, the key row, the video key, the skip and the way out.
    ch::Node* deal = group(w, "GetCaseObj");
    cp->GetCaseObj = deal;
    text(deal, "Hint", "Open a case with each key", {0, 350}, 32, colors::ink);
    ch::Node* boxes = group(deal, "Boxes", {0, 120});
    const std::vector<ch::Node*> cells = grid(boxes, "Box", 3, 6, {180, 200}, {16, 24});
    for (ch::Node* cell : cells) {
        cell->addButton().size = {180, 200};
        auto* ani = cell->addBehaviour<CaseAni>();
        ani->BoxUnder =
            image(cell, "BoxUnder", "ui/circle", {0, -62}, {150, 40}, {0.35f, 0.25f, 0.15f, 0.25f});
        ani->LightOpen = image(cell, "LightOpen", "ui/glow", {0, 10}, {240, 240}, colors::gold);
        ani->LIghtRotate = image(cell, "LIghtRotate", "ui/rays", {0, 10}, {230, 230}, colors::gold);
        ani->box = image(cell, "Case", CaseAni::kBoxClose, {0, 0}, {160, 160});
        ani->Reward = image(cell, "Reward", "icon/coin", {0, 14}, {104, 104});
        ani->RewardNumber = text(cell, "RewardNumber", "", {0, -70}, 38, colors::ink);
        ani->remember();
        // The order of adding is the index that bind hands to CaseCLick.
        cp->RealCaseList.push_back(ani);
    }
    // Over the boxes while they may not be tapped (the show, a payout on its way).
    cp->MaskObj = image(deal, "MaskObj", "ui/plain", {0, 120}, {620, 460}, {0, 0, 0, 0});
    // The image is fully transparent, so its only effect is to catch taps before they reach the
    // boxes.
    cp->MaskObj->image()->raycastTarget = true;
    keyRow(deal, "Keys", {0, -190}, cp->Key_a, cp->Key_b, cp->Key_c);
    // Skip, the video key and Done share one place and take turns there: the show, the offer after
    // the third box, the end of the deal.
    cp->CloseTweenBtn =
        labelButton(deal, "CloseTweenBtn", "Skip", {0, -320}, {300, 96}, {0.3f, 0.34f, 0.48f, 1});
    cp->WatchAdsBtn =
        button(deal, "WatchAdsBtn", "ui/pill_button", {0, -320}, {420, 110}, colors::magenta);
    image(cp->WatchAdsBtn, "Icon", "icon/video", {-120, 3}, {66, 66});
    text(cp->WatchAdsBtn, "Label", "+1", {10, 3}, 42);
    image(cp->WatchAdsBtn, "Key", CasePanel::HaveKey, {100, 3}, {72, 72});
    cp->BackBtn = labelButton(deal, "BackBtn", "Done", {0, -320}, {420, 100}, colors::green);

    // Too few keys: what the player has and how to earn the rest.
    ch::Node* none = group(w, "NotCaseObj");
    cp->NotCaseObj = none;
    image(none, "Glow", "ui/glow", {0, 210}, {420, 420}, colors::gold);
    image(none, "Case", CaseAni::kBoxClose, {0, 210}, {240, 240});
    text(none, "Need", "3 keys open a case", {0, 40}, 40, colors::ink);
    keyRow(none, "Keys", {0, -70}, cp->NotKey_a, cp->NotKey_b, cp->NotKey_c);
    text(none, "How", "Every new highest cube\nfrom 10 up earns a key", {0, -200}, 32,
         colors::inkSoft);
    cp->NotCloseBtn = labelButton(none, "NotCloseBtn", "OK", {0, -330}, {420, 100}, colors::green);

    // The win, over everything: the light, the prize, its amount and the two ways to take it.
    ch::Node* win = mask(p, "light_mask", 0.78f);
    cp->light_mask = win;
    cp->lightImage = image(win, "lightImage", "ui/rays", {0, 150}, {760, 760}, colors::gold);
    cp->rewardImage = image(win, "rewardImage", "icon/coin", {0, 150}, {240, 240});
    // Flights start from the prize picture. It is hidden by then, but its position can still be
    // read.
    cp->RewardObj = cp->rewardImage;
    cp->RewardText = text(win, "RewardText", "X 0", {0, -20}, 72, colors::gold);
    ch::Node* buttons = group(win, "buttonGroup", {0, -190});
    // showWin fades both buttons together through this group's alpha.
    buttons->addCanvasGroup();
    cp->buttonGroup = buttons;
    cp->adGetButton =
        button(buttons, "adGetButton", "ui/pill_button", {0, 0}, {420, 110}, colors::magenta);
    // The video button shows what it pays: twice the win.
    image(cp->adGetButton, "Icon", "icon/video", {-130, 3}, {66, 66});
    // showWin finds "Label" and "Kind" by name, so renaming either here would leave the button's
    // amount or picture unchanged.
    text(cp->adGetButton, "Label", "0", {10, 3}, 42);
    image(cp->adGetButton, "Kind", "icon/coin", {115, 3}, {62, 62});
    cp->normalGetButton =
        labelButton(buttons, "normalGetButton", "Collect", {0, -130}, {420, 100}, colors::green);
    win->setActive(false);

    // Where payouts land, and the game screen's key row that opens this screen.
    UIManager* ui = UIManager::instance(p->engine());
    // Targets may stay null when their screen is absent; flyPicture copes with that.
    cp->goldTarget = ui ? ui->gold : nullptr;
    cp->flyLayer = context.canvas;
    if (GamePanel* gp =
            context.gamePanel ? context.gamePanel->getBehaviour<GamePanel>() : nullptr) {
        cp->cashTarget = gp->CashButton;
        cp->knifeTarget = gp->knifeSkillButton;
        cp->clockTarget = gp->timeSkillButton;
        if (gp->TitleBar) CaseKeyRow::build(gp->TitleBar);
    }
    return p;
}
