#include "platform/sdl/ChangedArea.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Camera.h"

namespace ch {

namespace {

// Beyond this share of the screen a whole redraw costs no more.
constexpr float kMostOfTheScreen = 0.6f;
// Edges smoothed over a pixel or two, slices that reach under their neighbours, rounding.
constexpr float kMargin = 4;

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;
    void add(const Box& b) {
        if (b.empty) return;
        if (empty) {
            *this = b;
            return;
        }
        x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
    }
};

// Where the renderer puts an item (as SceneRenderer::drawItem places it), turned as drawn.
Box boxOf(const DrawItem& item, const Camera& camera) {
    const float screenH = camera.screenSize().y;
    const float pixelsPerUnit = screenH / camera.viewHeight();
    const Vec2 at = camera.worldToScreen(item.center);
    const float x = at.x, y = screenH - at.y;
    float w = std::fabs(item.size.x) * pixelsPerUnit, h = std::fabs(item.size.y) * pixelsPerUnit;
    if (item.rotation != 0) {
        const double a = item.rotation * std::numbers::pi / 180.0;
        const auto c = static_cast<float>(std::fabs(std::cos(a)));
        const auto s = static_cast<float>(std::fabs(std::sin(a)));
        const float tw = w * c + h * s, th = w * s + h * c;
        w = tw, h = th;
    }
    return {x - w / 2 - kMargin, y - h / 2 - kMargin, x + w / 2 + kMargin, y + h / 2 + kMargin,
            false};
}

}  // namespace

std::optional<AreaRect> changedArea(const std::vector<DrawItem>& before,
                                    const std::vector<DrawItem>& after, const Camera& camera) {
    if (before.size() != after.size()) return std::nullopt;
    Box changed;
    for (size_t i = 0; i < after.size(); ++i) {
        const DrawItem& a = before[i];
        const DrawItem& b = after[i];
        if (a == b) continue;
        if (a.kind == DrawItem::Kind::Text || b.kind == DrawItem::Kind::Text) return std::nullopt;
        // An invisible item draws nothing, before or after.
        if (a.color.a > 0) changed.add(boxOf(a, camera));
        if (b.color.a > 0) changed.add(boxOf(b, camera));
    }
    const Vec2 screen = camera.screenSize();
    Box all{0, 0, screen.x, screen.y, false};
    if (changed.empty) return AreaRect{0, 0, 0, 0};
    changed.x0 = std::max(changed.x0, all.x0), changed.y0 = std::max(changed.y0, all.y0);
    changed.x1 = std::min(changed.x1, all.x1), changed.y1 = std::min(changed.y1, all.y1);
    if (changed.x1 <= changed.x0 || changed.y1 <= changed.y0) return AreaRect{0, 0, 0, 0};
    const float share =
        (changed.x1 - changed.x0) * (changed.y1 - changed.y0) / (screen.x * screen.y);
    if (share > kMostOfTheScreen) return std::nullopt;
    const int x0 = static_cast<int>(std::floor(changed.x0)),
              y0 = static_cast<int>(std::floor(changed.y0));
    const int x1 = static_cast<int>(std::ceil(changed.x1)),
              y1 = static_cast<int>(std::ceil(changed.y1));
    return AreaRect{x0, y0, x1 - x0, y1 - y0};
}

bool onlyGentleChanges(const std::vector<DrawItem>& before, const std::vector<DrawItem>& after,
                       float seconds) {
    // A few small things (a board rising moves every cube: that is play, at the full rate; a
    // pop-up's rays sweep the whole screen as they turn, and step visibly at a lower rate).
    constexpr int kMostItems = 4;
    constexpr float kLargestSide = 2.5f;  // units: a hand, a cube's glow, a ring round a cube
    // Per second: a quarter turn, three units (the guide's hand at its fastest), the whole size, a
    // glow from nothing to full in an eighth of a second.
    constexpr float kDegrees = 90, kUnits = 3, kScale = 1, kAlpha = 8;
    if (before.size() != after.size() || seconds <= 0) return false;
    int changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        const DrawItem& a = before[i];
        const DrawItem& b = after[i];
        // An item unseen before and after (a hand put back while faded out) shows nothing.
        if (a == b || (a.color.a <= 0 && b.color.a <= 0)) continue;
        if (++changed > kMostItems || b.kind == DrawItem::Kind::Text) return false;
        if (std::max({std::fabs(a.size.x), std::fabs(a.size.y), std::fabs(b.size.x),
                      std::fabs(b.size.y)}) > kLargestSide)
            return false;
        DrawItem was = a;
        was.rotation = b.rotation, was.center = b.center, was.size = b.size;
        was.color.a = b.color.a;
        if (!(was == b)) return false;
        // The short way round: a loop from 0 to -360 starts again at 0.
        const float turn = std::fmod(std::fabs(b.rotation - a.rotation), 360.0f);
        const float moved = std::hypot(b.center.x - a.center.x, b.center.y - a.center.y);
        const float grown =
            std::max(std::fabs(b.size.x - a.size.x), std::fabs(b.size.y - a.size.y)) /
            std::max({std::fabs(a.size.x), std::fabs(a.size.y), 1e-3f});
        if (std::min(turn, 360.0f - turn) > kDegrees * seconds || moved > kUnits * seconds ||
            grown > kScale * seconds || std::fabs(b.color.a - a.color.a) > kAlpha * seconds)
            return false;
    }
    return changed > 0;
}

}  // namespace ch
