/*
 * Keeps a row of page dots in step with the page being shown. The dots and their slots are made
 * once, on start or on the first change, whichever comes first. After that an animated change
 * moves the lit dot one step, sliding the whole row when the lit dot is next to an end, while an
 * unanimated change rebuilds the row's state from the page number alone. Both ways share the lit
 * dot's index, the last page and the two flags that allow sliding, so each leaves them ready for
 * the other.
 */
#include "collections/ScrollviewPoint.h"

#include <algorithm>

#include "backend/ConfigRecords.h"
#include "backend/NetInfoMgr.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"

namespace {
constexpr ch::Color kCurrent{0.83137256f, 0.8156863f, 0.11372549f, 1};
constexpr float kDotScale = 0.2f, kEdgeScale = 0.15f;
constexpr double kSlideSeconds = 0.2;
}  // namespace

void ScrollviewPoint::start() {
    make();
}

void ScrollviewPoint::make() {
    // Both start() and the two change methods come through here, so the flag keeps a second set of
    // slots and dots from being added.
    if (made_) return;
    made_ = true;
    // Seven themes give a maxIndex of 6; no themes give -1, which showFew() treats as zero pages.
    // For another PageType, or with no NetInfoMgr, maxIndex stays as it was set. It has to be
    // settled before few() is asked below.
    if (PageType == "themes")
        if (const NetInfoMgr* net = NetInfoMgr::instance(engine())) {
            int themes = 0;
            for (const PackageData& p : net->packageList) themes += p.category == "theme";
            maxIndex = themes - 1;
        }
    // Slot 0 lies at x = -200, slot 3 at 0 and slot 6 at about 200. The dots rest in slots 1 to 5;
    // slots 0 and 6 are where a dot leaves or enters during a slide. makeDot() reads this list, so
    // it is filled first.
    for (int k = 0; k < 7; ++k)
        positionList.push_back({static_cast<float>(k) * kSlotStep - 200, 0, 0});
    for (int slot = 1; slot <= kShown; ++slot) pointList.push_back(makeDot(slot));
    nowIndex = 0;
    leftAlpha = false;
    rightAlpha = true;
    if (few()) {
        showFew(0);
        return;
    }
    for (int i = 0; i < kShown; ++i)
        setLook(pointList[static_cast<size_t>(i)],
                i == 0            ? Look::Current
                : i == kShown - 1 ? Look::Edge
                                  : Look::Plain,
                false);
}

ch::Node* ScrollviewPoint::makeDot(int slot) {
    ch::Node* dot = node()->addChild("Point");
    auto& im = dot->addImage();
    im.picture = "ui/circle";
    im.size = {100, 100};
    im.raycastTarget = false;
    dot->localPosition = positionList[static_cast<size_t>(slot)];
    return dot;
}

void ScrollviewPoint::setLook(ch::Node* dot, Look look, bool animated) {
    if (!dot || !dot->image()) return;
    const ch::Color color = look == Look::Current ? kCurrent
                            : look == Look::Edge  ? ch::Color{1, 1, 1, 0.5f}
                                                  : ch::Color{1, 1, 1, 1};
    const float scale = look == Look::Edge ? kEdgeScale : kDotScale;
    if (!animated) {
        dot->image()->color = color;
        dot->localScale = {scale, scale, 1};
        return;
    }
    auto& tw = engine().tweens();
    tw.color(dot, color, kSlideSeconds);
    tw.scale(dot, {scale, scale, 1}, kSlideSeconds);
}

// Moves a dot to a slot while its look changes over the same time. With thenDestroy the look is
// ignored: the dot shrinks and fades on the way, and its node is destroyed on arrival.
void ScrollviewPoint::slide(ch::Node* dot, int slot, Look look, bool thenDestroy) {
    auto& tw = engine().tweens();
    auto move = tw.localMove(dot, positionList[static_cast<size_t>(slot)], kSlideSeconds);
    if (thenDestroy) {
        tw.scale(dot, {0, 0, 1}, kSlideSeconds);
        tw.fade(dot, 0, kSlideSeconds);
        move.onComplete([dot] { dot->destroy(); });
        return;
    }
    if (look == Look::Current) {
        // Lit when it arrives.
        tw.scale(dot, {kDotScale, kDotScale, 1}, kSlideSeconds);
        tw.color(dot, {1, 1, 1, 1}, kSlideSeconds);
        move.onComplete([this, dot] { setLook(dot, Look::Current, false); });
        return;
    }
    setLook(dot, look, true);
}

// Only the direction is taken from the target, so one call is one step; a jump over several pages
// belongs to changePointNoAnimation(). A repeat of the last target does nothing.
void ScrollviewPoint::changePoint(int target) {
    make();
    if (target == lastTimeIndex) return;
    const int last = lastTimeIndex;
    lastTimeIndex = target;
    if (few()) {
        showFew(target);
        return;
    }
    if (target > last)
        stepRight(target);
    else
        stepLeft(target);
}

void ScrollviewPoint::stepRight(int target) {
    auto dot = [this](int i) { return pointList[static_cast<size_t>(i)]; };
    // The lit dot walks within the row until it reaches index 3; from there the row slides under
    // it. With seven pages, pages 1 to 3 light dots 1 to 3, pages 4 and 5 slide the row, and page
    // 6 lights dot 4.
    if (!(rightAlpha && nowIndex == 3)) {
        if (nowIndex + 1 >= kShown) return;
        setLook(dot(nowIndex + 1), Look::Current, true);
        setLook(dot(nowIndex), Look::Plain, true);
        ++nowIndex;
        return;
    }
    // The window slides one slot left.
    slide(dot(0), 0, Look::Plain, true);
    slide(dot(1), 1, Look::Edge);
    slide(dot(2), 2, Look::Plain);
    slide(dot(3), 3, Look::Plain);
    slide(dot(4), 4, Look::Current);
    // The leaving dot is dropped from the list at once, though its node lives until its tween
    // ends. What was dot 4 is now dot 3, so nowIndex stays 3 and still names the lit dot.
    pointList.erase(pointList.begin());
    ch::Node* incoming = makeDot(6);
    incoming->localScale = {0, 0, 1};
    pointList.push_back(incoming);
    // The incoming dot stands for page target + 1. If that is the last page, it comes in plain and
    // further slides to the right are turned off.
    const bool last = target + 1 == maxIndex;
    if (last) rightAlpha = false;
    slide(incoming, 5, last ? Look::Plain : Look::Edge);
    leftAlpha = true;
}

void ScrollviewPoint::stepLeft(int target) {
    auto dot = [this](int i) { return pointList[static_cast<size_t>(i)]; };
    // The mirror of stepRight(): the row slides only while the lit dot is at index 1 and leftAlpha
    // is set; otherwise the light moves one dot left, stopping at dot 0.
    if (!(leftAlpha && nowIndex == 1)) {
        if (nowIndex - 1 < 0) return;
        setLook(dot(nowIndex - 1), Look::Current, true);
        setLook(dot(nowIndex), Look::Plain, true);
        --nowIndex;
        return;
    }
    // The window slides one slot right.
    slide(dot(0), 2, Look::Current);
    slide(dot(1), 3, Look::Plain);
    slide(dot(2), 4, Look::Plain);
    slide(dot(3), 5, Look::Edge);
    slide(dot(4), 6, Look::Plain, true);
    pointList.pop_back();
    ch::Node* incoming = makeDot(0);
    incoming->localScale = {0, 0, 1};
    // Putting the new dot in front shifts the old dot 0, now the lit one, to index 1, so nowIndex
    // needs no change.
    pointList.insert(pointList.begin(), incoming);
    const bool first = target == 1;
    if (first) leftAlpha = false;
    slide(incoming, 1, first ? Look::Plain : Look::Edge);
    rightAlpha = true;
}

// Sets the same fields the animated steps use, including lastTimeIndex, so that the next
// changePoint() can tell its direction and carry on from here.
void ScrollviewPoint::changePointNoAnimation(int target) {
    make();
    lastTimeIndex = target;
    if (few()) {
        showFew(target);
        return;
    }
    struct Row {
        bool matches;
        int now;
        bool left, right;
        int edgeLeft, edgeRight;  // the dot shown as an edge dot on each side, or -1
    };
    // Columns: condition, lit dot, leftAlpha, rightAlpha, edge dots. With ten pages (maxIndex 9),
    // page 5 meets 2 < 5 < 7 and lights the middle dot with both ends faded; page 8 meets 8 + 1 ==
    // 9 and lights dot 3 with only the left end faded.
    const Row rows[] = {
        {2 < target && target < maxIndex - 2, 2, true, true, 0, 4},
        {target == maxIndex, 4, true, false, 0, -1},
        {target + 1 == maxIndex, 3, true, false, 0, -1},
        {target + 2 == maxIndex, 2, true, false, 0, -1},
        {target == 0, 0, false, true, -1, 4},
        {target == 1, 1, false, true, -1, 4},
        {target == 2, 2, false, true, -1, 4},
    };
    auto apply = [this](const Row& r) {
        nowIndex = r.now;
        leftAlpha = r.left;
        rightAlpha = r.right;
        for (int i = 0; i < kShown; ++i) {
            const Look look = i == r.now                              ? Look::Current
                              : (i == r.edgeLeft || i == r.edgeRight) ? Look::Edge
                                                                      : Look::Plain;
            setLook(pointList[static_cast<size_t>(i)], look, false);
        }
    };
    // The first row ends the placement; otherwise every later row that matches is applied
    // in order, and the last one wins.
    if (rows[0].matches) {
        apply(rows[0]);
        return;
    }
    for (size_t i = 1; i < std::size(rows); ++i)
        if (rows[i].matches) apply(rows[i]);
}

void ScrollviewPoint::showFew(int target) {
    const int pages = maxIndex + 1;
    // The inner max keeps the upper bound at 0 when there are no pages, since std::clamp needs its
    // low bound not to exceed the high one.
    nowIndex = std::clamp(target, 0, std::max(0, pages - 1));
    leftAlpha = rightAlpha = false;
    for (int i = 0; i < kShown; ++i) {
        ch::Node* dot = pointList[static_cast<size_t>(i)];
        dot->setActive(i < pages);
        // The dots there are, centred on the window's middle slot.
        dot->localPosition = {
            (static_cast<float>(i) - static_cast<float>(pages - 1) / 2) * kSlotStep, 0, 0};
        setLook(dot, i == nowIndex ? Look::Current : Look::Plain, false);
    }
}
