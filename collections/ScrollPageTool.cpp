/*
 * Moves the page dots along with the scroll view, animated or at once, and calls the action button
 * hooks only for the "themes" page type.
 */
#include "collections/ScrollPageTool.h"

#include "collections/ScrollviewPoint.h"

void ScrollPageTool::showPage(bool animated) {
    if (!scrollPoint) return;
    if (animated)
        scrollPoint->changePoint(targetIndex);
    else
        scrollPoint->changePointNoAnimation(targetIndex);
}

void ScrollPageTool::beforeMove() {
    if (PageType == "themes" && hideActionButtons) hideActionButtons();
}

void ScrollPageTool::landed() {
    if (PageType == "themes" && switchButton) switchButton();
}
