/*
 * Animates the guide's hints. NewPlay2 reads the board through locate(), places the ring and
 * column when enabled, then keeps its hand moving through cycle(), which starts itself again after
 * each pass. Tweens that must be stoppable carry the behaviour as their target, which is how
 * killTarget(this) finds them. Newplay4 plays the closing celebration and ends the guide.
 */
#include "guide/NewPlay.h"

#include "board/CubeCreate.h"
#include "board/CubeItem.h"
#include "board/CubeManager.h"
#include "board/Location.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "outlets/GameOutlets.h"
#include "screens/ScreenKit.h"

namespace {
constexpr float kCanvasUnitsPerWorld = 128;
}

// Finds the world positions of the move's two cells and of the target column's ends. Returns
// false, leaving the outputs unset, if the board is not there, the step is out of range or its
// cube is not found.
bool NewPlay2::locate(ch::Vec3& from, ch::Vec3& to, ch::Vec3& colBottom, ch::Vec3& colTop) const {
    CubeManager* cm = CubeManager::instance(engine());
    CubeCreate* cc = CubeCreate::instance(engine());
    if (!cm || !cc) return false;
    // A negative index becomes a huge size_t and so fails the range check below as well.
    const auto i = static_cast<size_t>(stepIndex);
    if (i >= cm->teach_touch_plain_list.size() || i >= cm->teach_move_plain_list.size())
        return false;
    Location startLoc = start_location;
    if (startLoc.empty()) {
        for (const auto& [loc, cube] : cm->cubeItemList)
            if (cube->teach_cube_index == cm->teach_touch_plain_list[i]) {
                startLoc = loc;
                break;
            }
    }
    if (startLoc.empty()) return false;
    const int col = cm->teach_move_plain_list[i];
    Location endLoc = end_Loaction;
    if (endLoc.empty()) {
        // The cell it comes to rest in: above the column's highest cube.
        int row = 0;
        // Scans down from the top for the first cube, passing over the one being moved, since it
        // will have left. With the highest other cube in row 2 the result is row 3; an empty
        // column gives row 0, and a full one is held to the top row.
        for (int y = board::kTopRow; y >= 0; --y)
            if (CubeItem* c = cm->getCubeitemWithLocation(board::makeLocation(col, y));
                c && c->location != startLoc) {
                row = y + 1;
                break;
            }
        endLoc = board::makeLocation(col, std::min(row, board::kTopRow));
    }
    from = cc->cellPosition(startLoc);
    to = cc->cellPosition(endLoc);
    colBottom = cc->cellPosition(board::makeLocation(col, 0));
    colTop = cc->cellPosition(board::makeLocation(col, board::kTopRow));
    return true;
}

void NewPlay2::onEnable() {
    auto& tw = engine().tweens();
    tw.killTarget(this);
    ch::Vec3 from, to, bottom, top;
    if (!locate(from, to, bottom, top)) return;
    if (column) {
        column->setWorldPosition({bottom.x, (bottom.y + top.y) / 2, 0});
        if (auto* im = column->image()) {
            const CubeCreate* create = CubeCreate::instance(engine());
            // The cell positions span one pitch less than the column's height: 8 rows at pitch 1
            // lie 7 apart, so one pitch is added. create needs no null test because locate() has
            // already succeeded.
            const float pitch = create->cube_x + create->space1;
            im->size = {pitch * kCanvasUnitsPerWorld,
                        (top.y - bottom.y + pitch) * kCanvasUnitsPerWorld};
            im->color = {1, 0.92f, 0.55f, 0.16f};
        }
    }
    if (ring) {
        // A still ring: the moving hand is what draws the eye (and a still picture costs
        // the window nothing between the hand's passes).
        ring->setWorldPosition(from);
        ring->localScale = {1, 1, 1};
        if (auto* im = ring->image()) im->color = {1, 0.84f, 0.25f, 1};
    }
    cycle();
}

// Plays one pass of 2.6 seconds, then calls itself. Unlike an endless loop, this reads the board
// again each time, so the hand follows cubes that have moved; it stops once the behaviour is
// disabled or the cube is gone.
void NewPlay2::cycle() {
    if (!hand2 || !isActiveAndEnabled()) return;
    ch::Vec3 from, to, bottom, top;
    if (!locate(from, to, bottom, top)) return;
    auto& tw = engine().tweens();
    // The fingertip sits at the top left of the hand picture.
    const ch::Vec3 tip{0.25f, -0.35f, 0};
    hand2->setWorldPosition(from + tip);
    if (auto* im = hand2->image()) im->color.a = 0;
    auto seq = tw.sequence();
    seq.append(tw.fade(hand2, 1, 0.1));
    seq.append(tw.move(hand2, to + tip, 1.2).setEase(ch::Ease::InOutSine));
    seq.append(tw.fade(hand2, 0, 0.3));
    seq.appendInterval(1.0);  // a rest between passes
    seq.setTarget(this);
    seq.onComplete([this] { cycle(); });
}

void NewPlay2::onDisable() {
    engine().tweens().killTarget(this);
}

// Turns the ring and column red at once, then lets the colour fade back while the ring pops and
// the column shakes.
void NewPlay2::refuse() {
    auto& tw = engine().tweens();
    for (ch::Node* n : {ring, column}) {
        if (!n || !n->image()) continue;
        const ch::Color base = n->image()->color;
        // The column's normal alpha of 0.16 would hardly show the red, so it is raised to 0.35;
        // the ring's 1 is kept.
        ch::Color red{1, 0.3f, 0.3f, std::max(base.a, 0.35f)};
        n->image()->color = red;
        tw.color(n, base, 0.6).setEase(ch::Ease::InQuad);
    }
    if (ring) {
        const ch::Vec3 s = ring->localScale;
        auto seq = tw.sequence();
        seq.append(tw.scale(ring, s * 1.35f, 0.12));
        seq.append(tw.scale(ring, s, 0.25).setEase(ch::Ease::OutBack));
    }
    if (column) tw.shakePosition(column, 0.35, 10, 14);
}

// Starts from invisible each time the node is enabled, whether it holds a text, an image or both.
void NewPlayTextFade::onEnable() {
    ch::Node* n = node();
    if (auto* t = n->text()) t->color.a = 0;
    if (auto* im = n->image()) im->color.a = 0;
    engine().tweens().fade(n, 1, 0.3);
}

void Newplay4::onEnable() {
    screens::setActive(skipButton, false);
    auto& tw = engine().tweens();
    tw.killTarget(this);
    for (ch::Node* n : {New7Light, New25})
        if (n) n->localScale = {0, 0, 1};
    // Our celebration is drawn at the size it is shown: it grows to full scale (at half,
    // its words would be too small to read).
    if (New7Light) {
        tw.scale(New7Light, {1, 1, 1}, 0.5).setEase(ch::Ease::OutBack).setTarget(this);
        // A full turn every 8 seconds, so each restart joins the last without a jump. Being
        // endless, it has to be killed when the celebration closes.
        tw.rotate(New7Light, New7Light->localRotation - 360, 8)
            .setEase(ch::Ease::Linear)
            .setLoops(-1)
            .setTarget(this);
    }
    if (!New25) return;
    auto seq = tw.sequence();
    seq.append(tw.scale(New25, {1, 1, 1}, 0.5).setEase(ch::Ease::OutBack));
    seq.appendInterval(2.0);
    // The callback takes no time in the sequence, so the light shrinks alongside the words, 2.5
    // seconds in.
    seq.appendCallback([this, &tw] {
        if (New7Light) tw.scale(New7Light, {0, 0, 1}, 0.5).setEase(ch::Ease::InBack);
    });
    seq.append(tw.scale(New25, {0, 0, 1}, 0.5).setEase(ch::Ease::InBack));
    seq.setTarget(this);
    // Runs after 3 seconds in all. The light's endless turn is stopped and the node hidden before
    // the guide is told to finish.
    seq.onComplete([this] {
        engine().tweens().killTarget(this);
        node()->setActive(false);
        GameOutlets::of(engine()).guide->finishNewUser();
    });
}
