/*
 * Builds the shop's entries and keeps their picture, text, bar and claim button in step with the
 * save and the catalogue. A reward moves from an empty state to "Withdraw" and then "Complete";
 * that state lives in the save under the reward's id, and the widget reads it back each time it
 * needs it. While a reward has no state its progress is the balance against the price, and under
 * "Withdraw" it is the task's progress. Items have no such states: refresh shows their fragments
 * and update runs the claim's cool-down. Claims leave through callbacks that the owner sets.
 */
#include "collections/RobloxShopWidgets.h"

#include <algorithm>

#include <fmt/format.h>

#include "collections/ClaimCooldown.h"
#include "collections/RobloxShopDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "screens/ScreenKit.h"
#include "screens/UiKit.h"
#include "storage/SaveDataManger.h"

namespace {

constexpr ch::Vec2 kCell{300, 200};
constexpr ch::Color kBar{0.86f, 0.84f, 0.92f, 1};

void setFill(ch::Node* bar, float ratio) {
    // The bar takes 0 to 1, so a ratio of 1.4 draws a full bar and a negative one an empty bar.
    if (bar && bar->image()) bar->image()->fillAmount = std::clamp(ratio, 0.0f, 1.0f);
}

void setPicture(ch::Node* n, const std::string& picture) {
    // An empty path keeps the picture already shown, so the placeholder from build stays when the
    // catalogue has none.
    if (n && n->image() && !picture.empty()) n->image()->picture = picture;
}

// The card, the progress bar with its text and the claim button every entry has.
void frame(ch::Node* w, ch::Node*& bar, ch::Node*& barText, ch::Node*& claim) {
    using namespace ui;
    constexpr ch::Vec2 kBarSize{250, 28};
    image(w, "Back", "ui/round", {0, 0}, kCell, colors::white);
    image(w, "BarBack", "ui/pill", {0, -36}, kBarSize, kBar);
    bar = image(w, "RewardScheduleImage", "ui/pill", {0, -36}, kBarSize, colors::green);
    barText = text(w, "RewardScheduleText", "0/0", {0, -36}, 22, colors::ink);
    barText->text()->size.x = kBarSize.x;  // the count's box is the bar, not the kit's wide line
    claim = labelButton(w, "ClaimBtn", "Claim", {0, -74}, {190, 46}, colors::orange);
}

}  // namespace

RobloxRewardWeidget* RobloxRewardWeidget::build(ch::Node* parent, const std::string& name) {
    using namespace ui;
    ch::Node* w = group(parent, name);
    auto* r = w->addBehaviour<RobloxRewardWeidget>();
    frame(w, r->RewardScheduleImage, r->RewardScheduleText, r->ClaimBtn);
    r->IconImage = image(w, "IconImage", "icon/shop_gems_1", {-80, 40}, {90, 90});
    r->IconRewardText = text(w, "IconRewardText", "0", {50, 50}, 44, colors::blue);
    r->TaskText = text(w, "TaskText", "", {50, 12}, 20, colors::inkSoft);
    // Made after the card's parts and as large as the cell, so the tint covers the whole entry.
    r->CompleteObj =
        image(w, "CompleteObj", "ui/round", {0, 0}, kCell, {0.3f, 0.78f, 0.43f, 0.35f});
    text(r->CompleteObj, "Label", "Done!", {0, 10}, 44, colors::white);
    r->GuideImage = image(w, "GuideImage", "ui/round", {0, 0}, kCell, {1, 0.82f, 0.3f, 0.25f});
    r->GuideImage->setActive(false);
    // The widget is captured by pointer and claim reads its id at the press, so the button can be
    // wired before set has given the entry its data.
    screens::onClick(r->ClaimBtn, [r] { r->claim(); });
    return r;
}

void RobloxRewardWeidget::set(const RobuxData& data) {
    ownRobuxData = data;
    id = data.ID;
    show();
}

std::string RobloxRewardWeidget::state() const {
    return SaveDataManger::of(engine()).GetString("RobloxRewardState" + std::to_string(id));
}

// Draws the entry from its saved state. An empty state is drawn here and writes nothing; the
// others go through the switch methods, which store the same state again. A value other than empty
// or "Withdraw" is taken as "Complete" and saved as that.
void RobloxRewardWeidget::show() {
    screens::setText(IconRewardText, std::to_string(ownRobuxData.RobuxValue));
    if (const auto* shop = RobloxShopDataManager::instance(engine()))
        setPicture(IconImage, shop->GetSpriteByID(id));
    const std::string s = state();
    if (s.empty()) {
        screens::setActive(TaskText, false);
        screens::setActive(CompleteObj, false);
        RefreshSchdule();
    } else if (s == "Withdraw") {
        SwitchStateWithdraw();
    } else {
        SwitchStateComplete();
    }
}

void RobloxRewardWeidget::SwitchStateWithdraw() {
    // Saved before anything is drawn: RefreshSchdule and fill read the state back from the save,
    // and would still show the price's progress if this came later.
    SaveDataManger::of(engine()).SetString("RobloxRewardState" + std::to_string(id), "Withdraw");
    const auto* shop = RobloxShopDataManager::instance(engine());
    if (const auto task = shop ? shop->GetRobloxTask(id) : std::nullopt) {
        screens::setText(TaskText, task->Description);
        setPicture(IconImage, task->PicURI);
    }
    screens::setActive(TaskText, true);
    screens::setActive(CompleteObj, false);
    RefreshSchdule();
}

void RobloxRewardWeidget::SwitchStateComplete() {
    SaveDataManger::of(engine()).SetString("RobloxRewardState" + std::to_string(id), "Complete");
    const auto* shop = RobloxShopDataManager::instance(engine());
    // A reward may be complete without a task in the catalogue. It then keeps its own picture,
    // hides the task line and shows its progress against the price.
    const auto task = shop ? shop->GetRobloxTask(id) : std::nullopt;
    if (task) {
        screens::setText(TaskText, task->Description);
        setPicture(IconImage, task->PicURI);
    }
    screens::setActive(TaskText, task.has_value());
    screens::setActive(CompleteObj, true);
    RefreshSchdule();
}

// The progress that both the bar and claim go by. It is returned unclamped, and 1 or more means
// claimable. Without a balances callback both balances count as 0.
float RobloxRewardWeidget::fill() const {
    const auto* shop = RobloxShopDataManager::instance(engine());
    const std::string s = state();
    if (shop && (s == "Withdraw" || (s == "Complete" && shop->GetRobloxTask(id))))
        return shop->GetTaskShowFillAmount(id);
    const auto [gold, cash] = balances ? balances() : std::pair{0, 0};
    // Cost type 1 is measured against gold and every other type against cash: with 300 gold and 50
    // cash, type 1 passes 300 and type 2 passes 50.
    return RobloxShopDataManager::GetShopFloatValue(ownRobuxData,
                                                    ownRobuxData.CostType == 1 ? gold : cash);
}

void RobloxRewardWeidget::RefreshSchdule() {
    const auto* shop = RobloxShopDataManager::instance(engine());
    const std::string s = state();
    // The same condition as in fill; the two must change together, or the text would count the
    // task while the bar shows the price.
    if (shop && (s == "Withdraw" || (s == "Complete" && shop->GetRobloxTask(id)))) {
        screens::setText(RewardScheduleText, shop->GetTaskShowValue(id));
    } else {
        const auto [gold, cash] = balances ? balances() : std::pair{0, 0};
        screens::setText(RewardScheduleText,
                         RobloxShopDataManager::GetShopStringValue(
                             ownRobuxData, ownRobuxData.CostType == 1 ? gold : cash));
    }
    setFill(RewardScheduleImage, fill());
}

std::string RobloxRewardWeidget::notEnoughMessage(int costType) {
    switch (costType) {
        case 1:
            return "Your coin is not insufficient";
        case 2:
            return "Your token is not insufficient";
        case 3:
            return "TARGET NOT REACHED";
        default:
            return "ERROR";
    }
}

// Handles a press by state. A completed reward ignores it. A full bar opens the withdrawal panel
// when there is no state yet, or finishes the reward when its task was running. Anything short of
// full only sends a message.
void RobloxRewardWeidget::claim() {
    const std::string s = state();
    if (s == "Complete") return;
    if (fill() >= 1) {
        if (s.empty()) {
            // The state is not changed here: until something calls SwitchStateWithdraw, another
            // press opens the panel again.
            if (ShowWithDrawPanel) ShowWithDrawPanel(id);
        } else {
            if (ShowSuccessPanel) ShowSuccessPanel();
            // Runs even when no success callback is set, so the reward is completed either way.
            // From then on the early return above stops a second claim.
            SwitchStateComplete();
        }
        return;
    }
    if (!ShowCoinNotEnough) return;
    ShowCoinNotEnough(
        s.empty() ? notEnoughMessage(ownRobuxData.CostType) : "This task is not finished", false);
}

RobloxItemWeight* RobloxItemWeight::build(ch::Node* parent, const std::string& name,
                                          bool isCharacter) {
    using namespace ui;
    ch::Node* w = group(parent, name);
    auto* r = w->addBehaviour<RobloxItemWeight>();
    r->isCharacter = isCharacter;
    frame(w, r->RewardScheduleImage, r->RewardScheduleText, r->ClaimBtn);
    r->IconImage = image(w, "IconImage", "icon/shop_char_1", {-84, 38}, {96, 96});
    r->IconDexcriptionText = text(w, "IconDexcriptionText", "", {48, 50}, 26, colors::ink);
    r->LevelText = text(w, "LevelText", "", {48, 14}, 20, colors::inkSoft);
    r->UpImage = image(w, "UpImage", "ui/circle", {-128, 78}, {26, 26}, colors::red);
    r->CLaimBtnText = r->ClaimBtn->find("Label");
    // Both the callback and the id are looked up at the press, so they may be set after build and
    // changed later.
    screens::onClick(r->ClaimBtn, [r] {
        if (r->ShowGetFragmentPanel) r->ShowGetFragmentPanel(r->id);
    });
    return r;
}

void RobloxItemWeight::setItem(int itemId) {
    id = itemId;
    refresh();
}

// Redraws the item from the catalogue and the save. An id missing from the table for its kind
// returns early, leaving the texts, the bar and the claim button as they were.
void RobloxItemWeight::refresh() {
    const auto* shop = RobloxShopDataManager::instance(engine());
    if (!shop) return;
    setPicture(IconImage, shop->GetSpriteByID(id));
    if (isCharacter) {
        auto it = shop->RobloxItemDatas.find(id);
        if (it == shop->RobloxItemDatas.end()) return;
        const auto rookies = SaveDataManger::of(engine()).GetIntArray("RookieList");
        // The mark shows on characters whose id is in the saved starter picks; props never carry
        // it.
        screens::setActive(UpImage, std::find(rookies.begin(), rookies.end(), id) != rookies.end());
        screens::setText(IconDexcriptionText, it->second.Name);
        screens::setText(LevelText, "Level " + it->second.Level);
        screens::setText(RewardScheduleText, shop->GetCharacterStringValue(it->second));
        setFill(RewardScheduleImage, shop->GetCharacterFloatValue(it->second));
    } else {
        auto it = shop->RobloxItemTwoDatas.find(id);
        if (it == shop->RobloxItemTwoDatas.end()) return;
        screens::setActive(UpImage, false);
        screens::setText(IconDexcriptionText, it->second.Name);
        screens::setText(LevelText, "Level " + it->second.Level);
        screens::setText(RewardScheduleText, shop->GetPropsStringValue(it->second));
        setFill(RewardScheduleImage, shop->GetPropsFloatValue(it->second));
    }
    // A full item keeps its claim: items are collected, never redeemed.
    screens::setActive(ClaimBtn, static_cast<bool>(ShowGetFragmentPanel));
}

// Runs each frame, so the button comes back by itself when the cool-down ends. An empty result
// means no wait is left: the button is then orange, pressable and reads "Claim"; otherwise it is
// grey and shows the time left.
void RobloxItemWeight::update(float) {
    if (!ClaimBtn || !ClaimBtn->button()) return;
    const std::optional<TimeSpan> left = claimCooldown::remaining(engine(), id);
    ClaimBtn->button()->interactable = !left;
    if (ClaimBtn->image()) ClaimBtn->image()->color = left ? ui::colors::grey : ui::colors::orange;
    screens::setText(CLaimBtnText, left ? claimCooldown::text(*left) : "Claim");
}
