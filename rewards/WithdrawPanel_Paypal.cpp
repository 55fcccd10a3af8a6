/*
 * Shows the payout tiers as rows and takes a pressed row through reservation, address entry and
 * payout. build makes the fixed nodes, and onOpen makes the rows, since their number comes from
 * the wallet. rowPressed stores the chosen tier in openEmailIndex, emailAction works on that tier,
 * and closeEmail sets it back to 0, which means no tier is being entered. Two saved flags per
 * tier, reserved and withdrawn, carry the state between sessions. layoutRows decides from them and
 * the request queue which rows are listed, while update only redraws listed rows when the queue
 * changes.
 */
#include "rewards/WithdrawPanel_Paypal.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "outlets/GameOutlets.h"
#include "rewards/OvoIcon.h"
#include "rewards/PayoutRequests.h"
#include "rewards/RedeemItem_Paypal.h"
#include "screens/RatePanel.h"
#include "screens/ScreenKit.h"
#include "screens/ScrollList.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "storage/Config.h"
#include "storage/SaveDataManger.h"

namespace {

// Each tier has its own saved flag under a numbered key: prefix "x" and tier 3 give "x_3". Flags
// already saved are found by this form, so changing it would make reserved and withdrawn tiers
// look untouched.
std::string keyOf(const std::string& prefix, int n) {
    return prefix + "_" + std::to_string(n);
}

// A missing node or one without an input field reads as empty text, which emailAction refuses just
// as it does a field left blank.
std::string fieldText(ch::Node* field) {
    return field && field->inputField() ? field->inputField()->text : std::string();
}

void clearField(ch::Node* field) {
    if (field && field->inputField()) field->inputField()->text.clear();
}

}  // namespace

// Made on first use, so a wallet given through useWallet beforehand is kept and no StoredWallet is
// built. The reference lasts only until useWallet puts another wallet in its place.
Wallet& WithdrawPanel_Paypal::wallet() {
    if (!wallet_) wallet_ = std::make_unique<StoredWallet>(engine());
    return *wallet_;
}

// The ladder is asked for on each call, so a change in the wallet's tiers shows at once. With five
// tiers, 1 to 5 are valid; 0 or 6 gives a tier with amount 0 and goal 0.
PayoutTier WithdrawPanel_Paypal::tier(int n) {
    const std::vector<PayoutTier> all = wallet().tiers();
    if (n < 1 || n > static_cast<int>(all.size())) return {};
    return all[static_cast<size_t>(n - 1)];
}

// Counts from the saved highest number less 24 and never goes below zero: a saved 30 gives 6, a
// saved 20 gives 0. Tier goals are compared with this result, not with the saved number.
int WithdrawPanel_Paypal::progress() {
    return std::max(0, SaveDataManger::of(engine()).GetInt(Config::Sg_max_number) - 24);
}

bool WithdrawPanel_Paypal::reserved(int n) {
    return SaveDataManger::of(engine()).GetBool(keyOf(Config::cash_isredeem, n));
}

bool WithdrawPanel_Paypal::withdrawn(int n) {
    return SaveDataManger::of(engine()).GetBool(keyOf(Config::cash_iswithdraw, n));
}

std::string WithdrawPanel_Paypal::moneyText(int amount) {
    const std::string shown = screens::cashText(engine(), amount);
    return screens::paypalCountry(engine()) ? "$" + shown : shown;
}

void WithdrawPanel_Paypal::onOpen() {
    const int count = static_cast<int>(wallet().tiers().size());
    // Rows are kept from one opening to the next and rebuilt only when the number of tiers has
    // changed. They are numbered from 1, as tier() and the saved keys expect.
    if (static_cast<int>(redeemItemPaypalList.size()) != count) {
        for (RedeemItem_Paypal* row : redeemItemPaypalList) row->node()->destroy();
        redeemItemPaypalList.clear();
        for (int n = 1; n <= count; ++n)
            redeemItemPaypalList.push_back(RedeemItem_Paypal::build(rowsRoot, n, this));
    }
    screens::setActive(emailPanel, false);
    openEmailIndex = 0;
    // No version equals -1 when there is no queue (it counts as 0), so the next update redraws the
    // rows even then.
    requestsSeen_ = -1;
    layoutRows();
    refreshCash();
}

// A withdrawn tier is never offered again: its row stays only to show its request, on its
// way until the back end has it, then received with its id, once; after that it is gone.
void WithdrawPanel_Paypal::layoutRows() {
    const PayoutRequests* requests = PayoutRequests::instance(engine());
    // Every row is first parked in the hidden group, then those to be shown go back in list order.
    // A row that no longer qualifies therefore needs no removal step of its own.
    for (RedeemItem_Paypal* row : redeemItemPaypalList)
        row->node()->setParent(withdrawnRows, false);
    for (RedeemItem_Paypal* row : redeemItemPaypalList) {
        const int n = row->itemIndex;
        bool shown = !withdrawn(n);
        if (!shown) {
            // Reached only for a withdrawn tier. Its row is listed while the queue holds a request
            // for it that is not yet seen; with no queue, no request or a seen one, the row stays
            // parked.
            const auto r = requests ? requests->forTier(n) : std::nullopt;
            shown = r && !r->seen;
        }
        if (!shown) continue;
        row->node()->setParent(rowsRoot, false);
        row->node()->setActive(true);
        row->refresh();
    }
    // The layout comes last, once the list holds its final set of rows.
    if (contentLayout) contentLayout->layout();
}

void WithdrawPanel_Paypal::refreshCash() {
    screens::setText(CashText, moneyText(wallet().cash()));
}

// Runs each frame but compares only a version number, so rows are redrawn just when the queue
// reports a change. Parked rows are skipped, and none is added or removed here: that waits for the
// next layoutRows.
void WithdrawPanel_Paypal::update(float) {
    const PayoutRequests* requests = PayoutRequests::instance(engine());
    const int seen = requests ? requests->version() : 0;
    if (seen == requestsSeen_) return;
    requestsSeen_ = seen;
    for (RedeemItem_Paypal* row : redeemItemPaypalList)
        if (row->node()->parent() == rowsRoot) row->refresh();
}

void WithdrawPanel_Paypal::bind() {
    onPress(emailConfirm, [this] { emailAction(); });
    onPress(emailCancel, [this] { closeEmail(); });
    // Enter in the first field goes on to the second; in the second it confirms.
    if (inputText1 && inputText1->inputField())
        inputText1->inputField()->onSubmit.push_back([this] { engine().focusField(inputText2); });
    if (inputText2 && inputText2->inputField())
        inputText2->inputField()->onSubmit.push_back([this] {
            // Enter can arrive while the pop-up is hidden or the screen is on its way out, and
            // must not confirm then.
            if (!closing() && screens::active(emailPanel)) emailAction();
        });
}

// Escape leaves one layer at a time: the first press closes the address pop-up, the next goes to
// the screen itself.
void WithdrawPanel_Paypal::escape() {
    if (screens::active(emailPanel)) {
        closeEmail();
        return;
    }
    PopUp::escape();
}

// Checks cash first, then the goal, then the reservation. For a tier of 1000 with goal 10: a
// balance of 900 gives the cash tip; 1000 with progress 10 opens the address pop-up, reserved or
// not; 1000 with progress 4 reserves the tier on the first press and gives the top-cube tip on
// later ones. Nothing leaves the balance here.
void WithdrawPanel_Paypal::rowPressed(int n) {
    if (closing() || screens::active(emailPanel)) return;
    const PayoutTier t = tier(n);
    if (wallet().cash() < t.amount) {
        tip(notEnoughText);
        return;
    }
    if (progress() >= t.needMax) {
        openEmailIndex = n;
        clearField(inputText1);
        clearField(inputText2);
        screens::setText(emailTitle, "Withdraw " + moneyText(t.amount));
        screens::setActive(emailPanel, true);
        engine().focusField(inputText1);
        return;
    }
    if (reserved(n)) {
        tip(notEnoughNumberText);
        return;
    }
    // Reached once per tier, as the saved flag turns later presses away above, so the event below
    // is sent only for the first reservation.
    SaveDataManger::of(engine()).SetBool(keyOf(Config::cash_isredeem, n), true);
    for (RedeemItem_Paypal* row : redeemItemPaypalList)
        if (row->itemIndex == n) row->refresh();
    GameOutlets::of(engine()).events->SendEvent(1242, std::to_string(n));
}

void WithdrawPanel_Paypal::emailAction() {
    const int n = openEmailIndex;
    // openEmailIndex is 0 once the pop-up has closed, so a second confirm after a payout stops
    // here and cannot take the amount again.
    if (closing() || n == 0) return;
    const std::string first = fieldText(inputText1);
    // Two blank fields would match each other, hence the test for empty. The match is exact: a
    // different capital letter or a trailing space counts as a different address.
    if (first.empty() || first != fieldText(inputText2)) {
        tip(notSameText);
        return;
    }
    if (!emailLike(first)) {
        tip(notEmailText);
        return;
    }
    // The balance may have changed since the row was pressed: nothing is taken for nothing.
    const PayoutTier t = tier(n);
    if (!wallet().take(t.amount, fmt::format("withdrawal tier {}", n))) {
        tip(notEnoughText);
        closeEmail();
        return;
    }
    // Balance, flag and queued request are written in this frame's one commit.
    SaveDataManger::of(engine()).SetBool(keyOf(Config::cash_iswithdraw, n), true);
    nowWithdrawIndex = n;
    if (PayoutRequests* requests = PayoutRequests::instance(engine()))
        requests->add(n, t.amount, first);
    // Empties both fields; the address was copied into first beforehand and is already with the
    // queue.
    closeEmail();
    refreshCash();
    // Must follow requests->add: the tier now counts as withdrawn, and its row stays listed only
    // if the queue has its request.
    layoutRows();
    GameOutlets::of(engine()).events->SendEvent(1243, std::to_string(n), "0");
    // The rating screen comes up after a payout only while its saved flag is unset.
    if (!SaveDataManger::of(engine()).GetBool(Config::Sg_ready_rate))
        if (UIManager* ui = UIManager::instance(engine())) ui->open<RatePanel>();
}

void WithdrawPanel_Paypal::closeEmail() {
    clearField(inputText1);
    clearField(inputText2);
    screens::setActive(emailPanel, false);
    openEmailIndex = 0;
}

void WithdrawPanel_Paypal::addCash() {
    // give belongs to StoredWallet and not to the Wallet interface, so a wallet of another kind
    // set through useWallet is left unchanged.
    if (auto* stored = dynamic_cast<StoredWallet*>(&wallet()))
        stored->give(kDeveloperCash, "developer");
    refreshCash();
    for (RedeemItem_Paypal* row : redeemItemPaypalList) row->refresh();
}

// Raises the saved number, not the progress itself: going from 24 to 25 moves progress from 0 to
// 1, while going from 10 to 11 leaves it at 0.
void WithdrawPanel_Paypal::addNumber() {
    const SaveDataManger save = SaveDataManger::of(engine());
    save.SetInt(Config::Sg_max_number, save.GetInt(Config::Sg_max_number) + 1);
    for (RedeemItem_Paypal* row : redeemItemPaypalList) row->refresh();
}

// A tip rises from the middle of the screen and goes; one already showing is left alone.
void WithdrawPanel_Paypal::tip(ch::Node* label) {
    if (!label || label->activeSelf()) return;
    label->localPosition = {0, 0, 0};
    // Centres the label in world space whatever its parent's offset, keeping its depth. The local
    // position is read back only after this, because the rise of 1.5 * 128 = 192 units starts from
    // it.
    label->setWorldPosition({0, 0, label->worldPosition().z});
    label->setActive(true);
    const ch::Vec3 from = label->localPosition;
    engine()
        .tweens()
        .anchorMove(label, {from.x, from.y + 1.5f * 128}, 1.0)
        .setTarget(label)
        .onComplete([label] { label->setActive(false); });
}

using namespace ui;

namespace {

// Labels start inactive, as tip() takes an active label for one already on its way up and ignores
// the request.
ch::Node* tipLabel(ch::Node* parent, const std::string& name, const std::string& words) {
    ch::Node* t = image(parent, name, "ui/pill", {0, 0}, {600, 84}, {0.09f, 0.1f, 0.16f, 0.88f});
    text(t, "Label", words, {0, 2}, 30, colors::white);
    t->setActive(false);
    return t;
}

ch::Node* addressField(ch::Node* parent, const std::string& name, ch::Vec2 at) {
    return inputField(parent, name, at, 500, "name@example.com",
                      WithdrawPanel_Paypal::kAddressLimit);
}

}  // namespace

// Makes the node tree and fills the behaviour's pointers, which the other methods work through.
// The list is left empty for onOpen to fill.
ch::Node* WithdrawPanel_Paypal::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* wp = p->addBehaviour<WithdrawPanel_Paypal>();
    const ch::Vec2 cardSize{640, 1060};
    ch::Node* w = popUpCard(p, cardSize, "Cash out", {0.0f, 0.19f, 0.53f, 1});
    wp->Window = w;
    wp->CloseButton = popUpClose(w, cardSize);

    ch::Node* head = group(w, "Balance", {0, 380});
    ch::Node* ovo = group(head, "OvoIcon", {-200, 0});
    auto* icon = ovo->addBehaviour<OvoIcon>();
    icon->Light = image(ovo, "Light", "ui/rays", {0, 0}, {150, 150}, {1, 1, 1, 0.6f});
    icon->Ovoicon = image(ovo, "Ovoicon", "icon/cash_us", {0, 0}, {96, 96});
    text(head, "Label", "Your balance", {60, 34}, 28, colors::inkSoft);
    wp->CashText = text(head, "CashText", "0", {60, -16}, 54, colors::ink);

    ch::Node* view = group(w, "List", {0, -110});
    wp->contentLayout = scrollList(view, "Rows", {0, 0}, {600, 740}, 150);
    wp->rowsRoot = wp->contentLayout->content;
    wp->withdrawnRows = group(w, "Withdrawn");
    // This inactive parent is what hides parked rows; their own active flag may still be true.
    wp->withdrawnRows->setActive(false);

    // The e-mail pop-up over the list: the PayPal address twice.
    wp->emailPanel = group(p, "emailPanel");
    mask(wp->emailPanel, "Mask", 0.55f);
    ch::Node* card =
        ui::window(wp->emailPanel, "Card", {620, 600}, "PayPal account", {0.0f, 0.19f, 0.53f, 1});
    wp->emailTitle = text(card, "emailTitle", "Withdraw", {0, 190}, 36, colors::ink);
    text(card, "Label1", "Your PayPal e-mail", {-110, 142}, 26, colors::inkSoft);
    wp->inputText1 = addressField(card, "inputText1", {0, 82});
    text(card, "Label2", "Type it again", {-140, 18}, 26, colors::inkSoft);
    wp->inputText2 = addressField(card, "inputText2", {0, -42});
    wp->emailCancel =
        labelButton(card, "emailCancel", "Cancel", {-135, -200}, {230, 90}, colors::grey);
    wp->emailConfirm =
        labelButton(card, "emailConfirm", "Confirm", {135, -200}, {230, 90}, colors::green);
    wp->emailPanel->setActive(false);

    wp->notEnoughText = tipLabel(p, "notEnoughText", "Not enough cash for this payout yet");
    wp->notEnoughNumberText =
        tipLabel(p, "notEnoughNumberText", "Make more top cubes to withdraw this");
    wp->notSameText = tipLabel(p, "notSameText", "The two addresses do not match");
    wp->notEmailText = tipLabel(p, "notEmailText", "That is not a PayPal e-mail address");
    return p;
}
