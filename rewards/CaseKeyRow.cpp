/*
 * Shows the keys held toward a case as three pictures in the title bar and opens the case panel on
 * a tap. Counts arrive through a listener added in start() and are read afresh in onEnable(); both
 * end in show(), which redraws the row and remembers the count, so that the next change can be
 * told as a gain.
 */
#include "rewards/CaseKeyRow.h"

#include <algorithm>

#include "economy/CaseKeyDatamanager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "rewards/CasePanel.h"
#include "screens/GamePanel.h"
#include "screens/ScreenKit.h"
#include "screens/TitleBar.h"
#include "screens/UiKit.h"

using namespace ui;

CaseKeyRow* CaseKeyRow::build(ch::Node* titleBar) {
    // From the bar's room for it: the best's number ends before the case, and the right end
    // stays clear of the pause button.
    constexpr float kCase = 58, kCaseX = -56, kKey = 42;
    // Puts the case's left edge on kKeysLeft: its centre is 56 left of the row's and its half
    // width is 29, so the row's centre lies 85 to the right.
    const float x = titlebar::kKeysLeft + kCase / 2 - kCaseX;
    ch::Node* b =
        button(titleBar, "CaseKeys", "ui/pill", {x, -28}, {164, 54}, {0.06f, 0.07f, 0.11f, 1});
    auto* row = b->addBehaviour<CaseKeyRow>();
    row->caseImage = image(b, "Case", "icon/case", {kCaseX, 4}, {kCase, kCase});
    for (int k = 0; k < 3; ++k)
        row->keys[k] = image(b, "Key" + std::to_string(k + 1), CasePanel::NotHaveKey,
                             {-12.0f + 36.0f * static_cast<float>(k), 0}, {kKey, kKey});
    return row;
}

void CaseKeyRow::start() {
    // shown_ still holds the old count when compared, as show() updates it afterwards: 1 to 2 is a
    // gain, 3 to 0 is not.
    if (CaseKeyDatamanager* cases = CaseKeyDatamanager::instance(engine()))
        listener_ = cases->addKeyListener([this](int n) { show(n, n > shown_); });
    screens::onClick(node(), [this] {
        GamePanel* gp = GamePanel::instance(engine());
        if (gp && gp->canPress()) CasePanel::ShowCasePanelInCLick(engine());
    });
}

void CaseKeyRow::onEnable() {
    const CaseKeyDatamanager* cases = CaseKeyDatamanager::instance(engine());
    shown_ = -1;
    show(cases ? cases->keyCount() : 0, false);
}

void CaseKeyRow::onDestroy() {
    // The listener captures this, so it must not outlive the row.
    if (CaseKeyDatamanager* cases = CaseKeyDatamanager::instance(engine()))
        cases->removeKeyListener(listener_);
}

void CaseKeyRow::show(int keyCount, bool gained) {
    // The row belongs to players past the guide who see the cash features.
    const bool offered = screens::guideFinished(engine()) && !screens::cashHidden(engine());
    for (ch::Node* c : node()->children()) c->setActive(offered);
    if (node()->image()) node()->image()->color.a = offered ? 1 : 0;
    if (node()->button()) node()->button()->interactable = offered;
    const int held = std::clamp(keyCount, 0, CaseKeyDatamanager::kKeysPerCase);
    for (int k = 0; k < 3; ++k)
        if (keys[k] && keys[k]->image())
            keys[k]->image()->picture = k < held ? CasePanel::HaveKey : CasePanel::NotHaveKey;
    auto& tw = engine().tweens();
    // Only the highest key held pops: going from 1 to 3 animates the third alone.
    if (gained && held > 0 && keys[held - 1]) {
        ch::Node* k = keys[held - 1];
        tw.killTarget(k);
        k->localScale = {1.8f, 1.8f, 1};
        tw.scale(k, {1, 1, 1}, 0.4).setEase(ch::Ease::OutBack).setTarget(k);
    }
    shown_ = keyCount;
    // Three keys: the case calls to be opened.
    if (!caseImage) return;
    // Stopped and reset on each call, or pulses would pile up and the case could stay enlarged
    // after the keys are spent.
    tw.killTarget(caseImage);
    caseImage->localScale = {1, 1, 1};
    if (offered && held == CaseKeyDatamanager::kKeysPerCase)
        tw.scale(caseImage, {1.25f, 1.25f, 1}, 0.5)
            .setLoops(-1, ch::LoopType::Yoyo)
            .setTarget(caseImage);
}
