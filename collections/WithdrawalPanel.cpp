/*
 * Takes an account ID typed twice and turns it into a paid payout request for the reward chosen in
 * the shop. Opening clears both fields and shows the reward that the shop's MinID names;
 * confirming checks the text, then the reward, then the balance, and each failed text or balance
 * check ends in a floating tip with nothing spent. Only after all of them does the pop-up close,
 * the shop take the price and PayoutRequests receive the ID. The pop-up's nodes are built in code
 * at the end and wired by bind().
 */
#include "collections/WithdrawalPanel.h"

#include <fmt/format.h>

#include "collections/RobloxShopDataManager.h"
#include "collections/RobloxShopPanel.h"
#include "economy/CashDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "rewards/PayoutRequests.h"
#include "screens/ScreenKit.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {

std::string fieldText(ch::Node* field) {
    return field && field->inputField() ? field->inputField()->text : std::string();
}

void clearField(ch::Node* field) {
    if (field && field->inputField()) field->inputField()->text.clear();
}

}  // namespace

// The ranges are compared by hand, so the result doesn't depend on the locale, and bytes of
// non-ASCII letters fail. "ab" is too short, "a b" fails on the blank, and "a_b" passes.
bool accountIdLike(const std::string& text) {
    if (text.size() < 3 || text.size() > WithdrawalPanel::kIdLimit) return false;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

void WithdrawalPanel::openDefault() {
    RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine());
    // A MinID of 0 stands for no choice yet; the first reward in the list is then taken, so that
    // onOpen() has one to look up. An earlier choice is kept.
    if (shop && shop->MinID == 0 && !shop->RobloxShopData.Robux_list.empty())
        shop->MinID = shop->RobloxShopData.Robux_list.front().ID;
    open();
}

void WithdrawalPanel::onOpen() {
    clearField(OneInputField);
    clearField(TwoInputField);
    if (const RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine())) {
        auto it = shop->RobuxData.find(shop->MinID);
        // With no reward under MinID the text and picture stay as they were, and confirm() stops
        // at the same lookup.
        if (it != shop->RobuxData.end()) {
            screens::setText(RewardText, fmt::format("{} gems", it->second.RobuxValue));
            if (RewardImage && RewardImage->image())
                RewardImage->image()->picture = it->second.iconPath;
        }
    }
    engine().focusField(OneInputField);
}

// The submit handlers are appended to the fields' lists, so binding the same fields twice would
// run them twice for one Enter.
void WithdrawalPanel::bind() {
    onPress(ClimeBtn, [this] { confirm(); });
    // Enter in the first field goes on to the second; in the second it confirms.
    if (OneInputField && OneInputField->inputField())
        OneInputField->inputField()->onSubmit.push_back(
            [this] { engine().focusField(TwoInputField); });
    if (TwoInputField && TwoInputField->inputField())
        TwoInputField->inputField()->onSubmit.push_back([this] {
            // Enter can reach the field while the pop-up is closing or hidden, when no button
            // could be pressed; such a submit is dropped.
            if (!closing() && node()->activeInHierarchy()) confirm();
        });
}

// The price is checked once more (the balance may have moved since the widget's claim):
// nothing is paid for nothing. The spend and the queued request land in one commit.
void WithdrawalPanel::confirm() {
    // A second press or Enter during the closing animation ends here, so that one opening leads to
    // one payment.
    if (closing()) return;
    const std::string first = fieldText(OneInputField);
    // Two empty fields would count as equal, so emptiness is tested on its own; it gets the same
    // message as a mismatch.
    if (first.empty() || first != fieldText(TwoInputField)) {
        tip(kNotSame);
        return;
    }
    if (!accountIdLike(first)) {
        tip(kNotAnId);
        return;
    }
    RobloxShopDataManager* shop = RobloxShopDataManager::instance(engine());
    if (!shop) return;
    auto it = shop->RobuxData.find(shop->MinID);
    if (it == shop->RobuxData.end()) return;
    // A copy, so the steps after the spend don't depend on the shop's map entry.
    const RobuxData reward = it->second;
    ch::Engine& e = engine();
    const int gold = SaveDataManger::of(e).GetInt(Config::Sg_gold);
    const CashDataManager* wallet = CashDataManager::instance(e);
    // With no wallet the cash balance counts as 0, so a reward with a cash price above 0 is
    // refused.
    const int cash = wallet ? wallet->getCash() : 0;
    // CostType 1 is paid in gold, any other value in cash. For a cost of 500, a balance of 499 is
    // refused and 500 passes.
    if ((reward.CostType == 1 ? gold : cash) < reward.CostValue) {
        tip(" " + RobloxRewardWeidget::notEnoughMessage(reward.CostType));
        return;
    }
    e.focusField(nullptr);
    close();
    // The shop's copies of the balances and its spend, as of now, take the price.
    shop->InitCCurrenct(gold, cash, RobloxShopDataManager::spendFor(e));
    // MinCurrency() works on the copies handed over in the line above, so InitCCurrenct() has to
    // come first; otherwise the price would come off older balances.
    shop->MinCurrency(reward.ID);
    if (PayoutRequests* requests = PayoutRequests::instance(e))
        requests->add(reward.ID, reward.RobuxValue, first, PayoutRequest::kShop);
    clearField(OneInputField);
    clearField(TwoInputField);
}

void WithdrawalPanel::tip(const std::string& text) {
    // TipsText being active is itself the mark that a tip is still floating. The tween's end
    // switches it off, and that is what lets the next tip through.
    if (!TipsText || TipsText->activeSelf()) return;
    screens::setText(TipsText->find("Label"), text);
    TipsText->setActive(true);
    ch::Node* label = TipsText;
    engine()
        .tweens()
        .valueFromTo(
            0.0f, 200.0f,
            [label](float y) {
                label->localPosition = {0, y, 0};
            },
            1.0f)
        .setEase(ch::Ease::OutQuad)
        .setTarget(label)
        .onComplete([label] { label->setActive(false); });
}

using namespace ui;

namespace {

ch::Node* idField(ch::Node* parent, const std::string& name, ch::Vec2 at) {
    return inputField(parent, name, at, 480, "Account ID", WithdrawalPanel::kIdLimit);
}

}  // namespace

ch::Node* WithdrawalPanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* wp = p->addBehaviour<WithdrawalPanel>();
    const ch::Vec2 size{600, 720};
    ch::Node* w = popUpCard(p, size, "Redeem", colors::blue);
    wp->Window = w;
    wp->CloseButton = popUpClose(w, size);
    wp->RewardImage = image(w, "RewardImage", "icon/shop_gems_1", {-90, 215}, {110, 110});
    wp->RewardText = text(w, "RewardText", "", {60, 215}, 44, colors::blue);
    text(w, "Label1", "Your account ID", {0, 120}, 28, colors::inkSoft);
    wp->OneInputField = idField(w, "OneInputField", {0, 62});
    text(w, "Label2", "Type it again", {0, -20}, 28, colors::inkSoft);
    wp->TwoInputField = idField(w, "TwoInputField", {0, -78});
    wp->ClimeBtn = labelButton(w, "ClimeBtn", "Redeem", {0, -220}, {340, 104}, colors::green);
    // Its parent is the pop-up and not the card, so it is drawn over the card. The child must keep
    // the name "Label", which tip() looks up.
    wp->TipsText = image(p, "TipsText", "ui/pill", {0, 0}, {600, 84}, {0.09f, 0.1f, 0.16f, 0.88f});
    text(wp->TipsText, "Label", "", {0, 2}, 30, colors::white);
    // It must start inactive, or tip() would take the first message for one that is still floating
    // and drop it.
    wp->TipsText->setActive(false);
    return p;
}
