/*
 * Turns drags into a vertical offset for a column of rows. layout() places the rows and returns to
 * the top; from then on update() feeds drag movement to scrollTo(), which clamps the offset, moves
 * the content node and lets cull() switch rows on or off. Row positions stay fixed between
 * layouts, so layout() has to run again when rows are added or sizes change.
 */
#include "screens/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Node.h"

void ScrollList::layout() {
    if (!content) return;
    for (size_t i = 0; i < content->childCount(); ++i) {
        ch::Node* row = content->child(i);
        row->localPosition.x = 0;
        // Centres are measured from the middle of the view, y up: with a view 600 high and rows of
        // 100, row 0 sits at 250 and row 1 at 150.
        row->localPosition.y = viewSize.y / 2 - rowHeight / 2 - rowHeight * static_cast<float>(i);
    }
    scrollTo(0);
}

float ScrollList::range() const {
    if (!content) return 0;
    const float total = rowHeight * static_cast<float>(content->childCount());
    // Rows shorter than the view give 0, not a negative range, which std::clamp in scrollTo()
    // could not take.
    return std::max(0.0f, total - viewSize.y);
}

void ScrollList::scrollTo(float offset) {
    offset_ = std::clamp(offset, 0.0f, range());
    if (content) content->localPosition.y = offset_;
    cull();
}

void ScrollList::cull() {
    if (!content) return;
    for (size_t i = 0; i < content->childCount(); ++i) {
        ch::Node* row = content->child(i);
        const float y = row->localPosition.y + offset_;
        // A row goes inactive once its nearer edge reaches the view's edge: in a 600 view, a
        // 100-high row centred at 350 gives 350 - 50 = 300, which is not below 300.
        row->setActive(std::fabs(y) - rowHeight / 2 < viewSize.y / 2);
    }
}

void ScrollList::update(float) {
    ch::Engine& e = engine();
    const ch::Input& input = e.input();
    // Canvas units per screen pixel, from this node's scale in the world.
    const float pixelsPerWorld = e.camera().screenSize().y / e.camera().viewHeight();
    const float worldPerCanvas = std::fabs(node()->lossyScale().y);
    if (pixelsPerWorld <= 0 || worldPerCanvas <= 0) return;
    const float canvasPerPixel = 1 / (pixelsPerWorld * worldPerCanvas);
    if (input.dragStartedThisFrame()) {
        const ch::Vec2 at = e.camera().screenToWorld(input.pressPosition());
        const ch::Vec3 centre = node()->worldPosition();
        const float halfW = viewSize.x / 2 * worldPerCanvas,
                    halfH = viewSize.y / 2 * worldPerCanvas;
        dragging_ = std::fabs(at.x - centre.x) <= halfW && std::fabs(at.y - centre.y) <= halfH;
        // The drag's first stretch, past the threshold, moves the rows too.
        if (dragging_) scrollTo(offset_ + input.dragTotal().y * canvasPerPixel);
        // The total was just applied; going on would add this frame's delta on top of it.
        return;
    }
    if (!input.held()) dragging_ = false;
    if (dragging_ && input.dragging()) scrollTo(offset_ + input.dragDelta().y * canvasPerPixel);
}
