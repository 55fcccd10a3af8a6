/*
 * Builds a static pop-up card from a fixed table of text rows, with a title and a close button and
 * no state of its own.
 */
#include "collections/RobloxRulePanel.h"

#include <string>

#include "engine/Node.h"
#include "screens/UiKit.h"

using namespace ui;

namespace {
// Each entry is drawn as one row with no wrapping here; the empty entry leaves a gap between the
// two sections.
const char* const kRules[] = {
    "Gems: when your coins or tokens cover a",
    "pack's price, tap Claim and type your",
    "account ID twice to redeem it.",
    "Some packs then ask for a task (merges,",
    "games or videos); finish it and claim",
    "again to complete the pack.",
    "",
    "Characters and props: watch a video on",
    "an item to get its pieces, then wait for",
    "its timer. The bubble in a game gives",
    "pieces of three items at once.",
};
}  // namespace

ch::Node* RobloxRulePanel::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* rp = p->addBehaviour<RobloxRulePanel>();
    const ch::Vec2 size{620, 760};
    ch::Node* w = popUpCard(p, size, "Shop rules", colors::purple);
    rp->Window = w;
    rp->CloseButton = popUpClose(w, size);
    float y = 240;
    int i = 0;
    for (const char* line : kRules) {
        text(w, "Line" + std::to_string(++i), line, {0, y}, 27, colors::ink);
        // Eleven rows, 46 apart, run from y 240 down to -220.
        y -= 46;
    }
    return p;
}
