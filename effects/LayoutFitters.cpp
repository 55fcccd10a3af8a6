/*
 * Fits a panel's height or scale to the camera's view, and a list's rectangle to the number of its
 * shown children and the size of its first one. Both read and write rectangles through rectOf and
 * setRect, which use the node's image, text or button.
 */
#include "effects/LayoutFitters.h"

#include "engine/Engine.h"
#include "engine/Node.h"

namespace {
// A node's rectangle is its image's, else its text's, else its button's.
ch::Vec2 rectOf(ch::Node* n) {
    if (auto* im = n->image()) return im->size;
    if (auto* t = n->text()) return t->size;
    if (auto* b = n->button()) return b->size;
    return {};
}

// Writes to each part present, so they agree whichever one rectOf reads. A node with none gets an
// image to hold the size.
void setRect(ch::Node* n, ch::Vec2 size) {
    if (auto* im = n->image()) im->size = size;
    if (auto* t = n->text()) t->size = size;
    if (auto* b = n->button()) b->size = size;
    if (!n->image() && !n->text() && !n->button()) n->addImage().size = size;
}

constexpr float kDesignWidth = 720;
constexpr float kDesignHeight = 2340;
}  // namespace

void AutoLayoutScript::start() {
    ch::Node* n = node();
    if (isHeight) {
        const ch::Vec2 screen = engine().camera().screenSize();
        // A 1080 by 2340 screen is 1560 high at design width; with space_h 568 and scale 1, the
        // height becomes about 1181.
        const float height = screen.y / (screen.x / kDesignWidth) *
                             ((kDesignHeight - space_h) / kDesignHeight) * n->localScale.y;
        setRect(n, {rectOf(n).x, height});
        return;
    }
    // A view 4.5 units wide against a base_w of 5.625 shrinks the node to 0.8 of its scale.
    const float k = engine().camera().viewWidth() / base_w;
    n->localScale = {n->localScale.x * k, n->localScale.y * k, 1};
}

ch::Vec2 ContentLayout::listSize(bool vertical, int shown, ch::Vec2 firstSize, ch::Vec3 firstScale,
                                 float spacing) {
    // No shown child is an empty list: size 0, not minus one spacing.
    if (shown <= 0)
        return vertical ? ch::Vec2{firstSize.x * firstScale.x, 0} : ch::Vec2{0, firstSize.y};
    // Three children have two gaps: at height 100, scale 1 and spacing 10, the list is 320 high.
    const float gaps = static_cast<float>(shown - 1) * spacing;
    if (vertical)
        return {firstSize.x * firstScale.x,
                static_cast<float>(shown) * firstSize.y * firstScale.y + gaps};
    return {static_cast<float>(shown) * firstSize.x + gaps, firstSize.y};
}

void ContentLayout::resize() {
    ch::Node* n = node();
    if (n->childCount() == 0) {
        setRect(n, {0, 0});
        return;
    }
    int shown = 0;
    for (ch::Node* c : n->children())
        if (c->activeSelf() && !c->destroyed()) ++shown;
    // The first child gives the size even when it is hidden itself.
    ch::Node* first = n->child(0);
    setRect(n, listSize(isV, shown, rectOf(first), first->localScale, spacing));
}
