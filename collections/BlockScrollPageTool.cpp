/*
 * Repaints the page dots from targetIndex, changing both picture and colour, and passes over
 * children of pointGroup that have no image.
 */
#include "collections/BlockScrollPageTool.h"

#include "engine/Node.h"

void BlockScrollPageTool::refreshPoint() {
    if (!pointGroup) return;
    for (size_t k = 0; k < pointGroup->childCount(); ++k) {
        ch::Node* dot = pointGroup->child(k);
        if (!dot->image()) continue;
        const bool current = static_cast<int>(k) == targetIndex;
        dot->image()->picture = current ? lightSprite : blackSprite;
        dot->image()->color = current ? lightColor : blackColor;
    }
}
