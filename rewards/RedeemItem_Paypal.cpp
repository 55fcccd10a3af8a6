/*
 * Shows one withdrawal tier as a row whose face follows what the panel reports for that tier.
 * refresh reads the amount, the state and the progress from the panel each time and keeps no state
 * of its own, so it has to be called again after a change. The text of a withdrawn tier comes from
 * PayoutRequests instead. A press only passes the tier number back to the panel, which decides
 * what happens.
 */
#include "rewards/RedeemItem_Paypal.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/Node.h"
#include "rewards/PayoutRequests.h"
#include "rewards/WithdrawPanel_Paypal.h"
#include "screens/ScreenKit.h"
#include "screens/UiKit.h"

// The three faces exclude one another: withdrawn wins, then reserved or ready shows the progress,
// and what remains shows the title.
void RedeemItem_Paypal::refresh() {
    if (!panel) return;
    const PayoutTier t = panel->tier(itemIndex);
    const bool paypal = screens::paypalCountry(engine());
    screens::setText(nor_cardText, screens::cashText(engine(), t.amount));
    screens::setText(nor_cashText, "Cash out " + panel->moneyText(t.amount));
    screens::setText(wd_cashText, panel->moneyText(t.amount));
    // Outside the PayPal countries the note above the figure says it is cash.
    if (auto* icon = node()->find("Card/Icon")) screens::setActive(icon, !paypal);
    // With the cash icon showing above it, the figure moves down 14 units; alone on the card it
    // sits in the middle.
    if (nor_cardText) nor_cardText->localPosition.y = paypal ? 0 : -14;
    refreshProgress();
    const bool withdrawn = panel->withdrawn(itemIndex);
    const bool reserved = panel->reserved(itemIndex);
    screens::setActive(request, withdrawn);
    // A tier with the cash and the top cubes it asks for withdraws at the press, reserved or
    // not: its row says so.
    const bool ready = panel->wallet().cash() >= t.amount && panel->progress() >= t.needMax;
    screens::setActive(withdraw, !withdrawn && (reserved || ready));
    screens::setActive(nor_title, !withdrawn && !reserved && !ready);
    screens::setActive(redeemButton, !withdrawn);
    screens::setText(buttonLabel, reserved || ready ? "Withdraw" : "Reserve");
    if (!withdrawn) return;
    PayoutRequests* requests = PayoutRequests::instance(engine());
    // Empty when there is no manager or no request for this tier; both end in the plain
    // "Withdrawn" text.
    const auto r = requests ? requests->forTier(itemIndex) : std::nullopt;
    if (r && r->received()) {
        screens::setText(requestText, fmt::format("Request received, id {}", r->serverId));
        // Marked only once the received text is set, and only the first time.
        if (!r->seen) requests->markSeen(itemIndex);
    } else if (r)
        screens::setText(requestText, "Request saved, sending it...");
    else
        screens::setText(requestText, "Withdrawn");
}

void RedeemItem_Paypal::refreshProgress() {
    if (!panel) return;
    const int need = panel->tier(itemIndex).needMax;
    const int p = panel->progress();
    // A tier that needs no cubes counts as full, which also avoids dividing by zero. With 3 of 10
    // cubes the fill is 0.3; with none, kMinFill still leaves a sliver of 0.02.
    const float fill = need > 0 ? static_cast<float>(p) / static_cast<float>(need) : 1.0f;
    if (wd_progress && wd_progress->image())
        wd_progress->image()->fillAmount = std::clamp(fill, kMinFill, 1.0f);
    // The count stops at the need: 12 cubes for a need of 10 read "10 / 10".
    screens::setText(wd_scoreText, fmt::format("{} / {}", std::min(p, need), need));
}

using namespace ui;

// Creates the nodes and fills in the item's pointers, but the texts stay placeholders and all the
// faces are left as created until refresh runs.
RedeemItem_Paypal* RedeemItem_Paypal::build(ch::Node* list, int n, WithdrawPanel_Paypal* panel) {
    ch::Node* row = group(list, fmt::format("RedeemItem_Paypal{}", n));
    auto* item = row->addBehaviour<RedeemItem_Paypal>();
    item->itemIndex = n;
    item->panel = panel;
    image(row, "Back", "ui/round", {0, 0}, {590, 138}, colors::white);
    // The card: the amount on PayPal's blue, the cash note beside it outside the PayPal
    // countries.
    ch::Node* card = image(row, "Card", "ui/round", {-205, 0}, {160, 110}, {0.0f, 0.19f, 0.53f, 1});
    item->nor_cardText = text(card, "nor_cardText", "0", {0, 0}, 44, colors::white);
    image(card, "Icon", "icon/cash", {0, 30}, {44, 44});

    item->nor_title = group(row, "nor_title", {8, 0});
    item->nor_cashText = text(item->nor_title, "nor_cashText", "", {0, 22}, 30, colors::ink);
    text(item->nor_title, "Hint", "reserve, then withdraw", {0, -22}, 20, colors::inkSoft);

    item->withdraw = group(row, "withdraw", {8, 0});
    item->wd_cashText = text(item->withdraw, "wd_cashText", "", {0, 34}, 32, colors::ink);
    image(item->withdraw, "Bar", "ui/pill", {0, -10}, {210, 26}, {0.86f, 0.88f, 0.93f, 1});
    item->wd_progress =
        image(item->withdraw, "wd_progress", "ui/pill", {0, -10}, {210, 26}, colors::green);
    item->wd_scoreText = text(item->withdraw, "wd_scoreText", "0 / 0", {0, -10}, 22, colors::ink);
    text(item->withdraw, "Label", "top cubes made", {0, -46}, 22, colors::inkSoft);

    item->request = group(row, "request", {80, 0});
    item->requestText = text(item->request, "requestText", "", {0, 0}, 28, colors::ink);

    item->redeemButton =
        labelButton(row, "redeemButton", "Reserve", {205, 0}, {150, 74}, colors::green);
    item->buttonLabel = item->redeemButton->find("Label");
    if (item->buttonLabel && item->buttonLabel->text()) item->buttonLabel->text()->fontSize = 26;
    // The panel and the tier are read at the press, not copied here.
    screens::onClick(item->redeemButton, [item] {
        if (item->panel) item->panel->rowPressed(item->itemIndex);
    });
    return item;
}
