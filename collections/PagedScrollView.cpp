/*
 * Moves a strip of pages by finger or by code and brings it to rest on a whole page. While a drag
 * runs, update shifts the content by the finger's travel; the release picks targetIndex and starts
 * a settling, which update then advances one step a frame. SetPositionFromIndex shares that
 * settling or jumps straight to the page. Both ways in call beforeMove first and end with showPage
 * and landed.
 */
#include "collections/PagedScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "screens/ScreenKit.h"

// The page size is copied once, so viewSize has to be set before this runs; page steps and the
// drag's hit test read baseRectSize.
void PagedScrollView::awake() {
    baseRectSize = viewSize;
}

int PagedScrollView::pageCount() const {
    return scrollTransformRect ? static_cast<int>(scrollTransformRect->childCount()) : 0;
}

float PagedScrollView::pageStep() const {
    return (mAxis == eAxis::Vertical ? baseRectSize.y : baseRectSize.x) + spacing;
}

float PagedScrollView::along() const {
    if (!scrollTransformRect) return 0;
    return mAxis == eAxis::Vertical ? scrollTransformRect->localPosition.y
                                    : scrollTransformRect->localPosition.x;
}

// Writes the whole local position, so any offset across the axis or in depth is reset to zero.
void PagedScrollView::place(float position) {
    if (!scrollTransformRect) return;
    scrollTransformRect->localPosition =
        mAxis == eAxis::Vertical ? ch::Vec3{0, position, 0} : ch::Vec3{position, 0, 0};
}

float PagedScrollView::pagePosition(int i) const {
    // Horizontal pages lie to the right, so the content moves left.
    const float s = mAxis == eAxis::Vertical ? 1.0f : -1.0f;
    // With a page 720 by 1280 and no spacing, page 2 is at 2560 on the vertical axis and at -1440
    // on the horizontal one.
    return s * pageStep() * static_cast<float>(i);
}

int PagedScrollView::GetCurrentPositionIndex() const {
    const float step = pageStep();
    const float o = step != 0 ? along() / step : 0;
    int page = 0;
    // Dragged before the first page.
    if (!((mAxis == eAxis::Vertical && o < 0) || (mAxis == eAxis::Horizontal && o > 0))) {
        // The distance in pages is compared with the page last settled on. Going forward from page
        // 1, 1.25 has passed the 0.2 threshold and gives page 2, while 1.15 stays on 1. Going back
        // from page 1, 0.55 is under 0.6 and gives page 0, while 0.7 returns to 1.
        const float a = std::fabs(o);
        const float f = a - std::floor(a);
        if (a > static_cast<float>(targetIndex))
            page = static_cast<int>(std::floor(a)) + (f > 0.2f ? 1 : 0);
        else
            page = static_cast<int>(std::ceil(a)) - (f < 0.6f ? 1 : 0);
    }
    // The inner max keeps the upper bound at 0 when there are no pages; std::clamp needs bounds in
    // order.
    return std::clamp(page, 0, std::max(0, pageCount() - 1));
}

void PagedScrollView::OnBeginDrag() {
    beforeMove();
    settling_ = false;
    // A finger that interrupts a settling drops its callback, so finish is not certain to run for
    // an animated move.
    finish_ = nullptr;
    dragging_ = true;
}

void PagedScrollView::OnEndDrag() {
    dragging_ = false;
    targetIndex = GetCurrentPositionIndex();
    startSettling(nullptr);
}

void PagedScrollView::SetPositionFromIndex(int i, bool animate, Done finish) {
    beforeMove();
    settling_ = false;
    finish_ = nullptr;
    targetIndex = std::clamp(i, 0, std::max(0, pageCount() - 1));
    if (animate) {
        startSettling(std::move(finish));
        return;
    }
    place(pagePosition(targetIndex));
    showPage(false);
    landed();
}

void PagedScrollView::startSettling(Done finish) {
    screens::playUISound(engine(), AudioClipName::Puzzle_Packagemove);
    settling_ = true;
    finish_ = std::move(finish);
    // The speed is 1 / durationFrame, at least 0.01: steps counted whole, so no sum of
    // fractions adds a frame.
    const float speed = std::max(0.01f, 1.0f / static_cast<float>(std::max(1, durationFrame)));
    // With durationFrame 10 this gives 10 steps, placed at t = 0, 0.1 up to 0.9; the next call
    // lands exactly on to_. The small subtraction stops a rounding error from turning 10 into 11.
    // The 0.01 floor caps the settling at 100 steps.
    steps_ = static_cast<int>(std::ceil(1.0f / speed - 1e-4f));
    step_ = 0;
    from_ = along();
    to_ = pagePosition(targetIndex);
    settleStep();  // the first step is in the frame that starts it
}

void PagedScrollView::settleStep() {
    if (step_ < steps_) {
        const float t = static_cast<float>(step_) / static_cast<float>(steps_);
        place(from_ + (to_ - from_) * (curve ? curve(t) : t));
        ++step_;
        return;
    }
    settling_ = false;
    place(to_);
    showPage(true);
    // The callback is moved out and the state cleared before it runs, so it may start another move
    // without that move's own callback being wiped afterwards.
    Done done = std::move(finish_);
    finish_ = nullptr;
    if (done) done();
    landed();
}

void PagedScrollView::dragAlong(float pixels) {
    const ch::Camera& camera = engine().camera();
    // Converts screen pixels to the content's local units. At 100 pixels per world unit and a
    // scale of 0.01, one pixel moves the content by one unit.
    const float pixelsPerWorld = camera.screenSize().y / camera.viewHeight();
    const float worldPerUnit = std::fabs(node()->lossyScale().y);
    if (pixelsPerWorld <= 0 || worldPerUnit <= 0) return;
    place(along() + pixels / (pixelsPerWorld * worldPerUnit));
}

void PagedScrollView::update(float) {
    ch::Engine& e = engine();
    const ch::Input& input = e.input();
    if (input.dragStartedThisFrame() && scrollTransformRect) {
        // A drag that starts inside the view.
        const ch::Vec2 at = e.camera().screenToWorld(input.pressPosition());
        // The test uses the place of the press, not where the finger is now, against a rectangle
        // centred on the node and scaled to world size.
        const ch::Vec3 centre = node()->worldPosition();
        const float k = std::fabs(node()->lossyScale().x);
        if (std::fabs(at.x - centre.x) <= baseRectSize.x / 2 * k &&
            std::fabs(at.y - centre.y) <= baseRectSize.y / 2 * k) {
            OnBeginDrag();
            // The starting frame applies the drag's total, later frames only their delta, so the
            // travel made before the drag was recognised is kept.
            const ch::Vec2 total = input.dragTotal();
            dragAlong(mAxis == eAxis::Vertical ? total.y : total.x);
        }
        return;
    }
    if (dragging_) {
        if (input.dragEndedThisFrame() || !input.held()) {
            OnEndDrag();
            return;
        }
        const ch::Vec2 d = input.dragDelta();
        dragAlong(mAxis == eAxis::Vertical ? d.y : d.x);
        return;
    }
    if (settling_) settleStep();
}
