/*
 * Plays the shared interface animations by handing tweens to the engine's tween manager and
 * reporting back through completion callbacks. Most calls return at once and the motion carries on
 * over later frames, so work that must follow an animation belongs in its callback. State that
 * outlives a call is small: the full size of each scaled pop-up, the stop a spinning wheel waits
 * for, and a random source for coin and piece paths. The wheel needs StartSpin before StopSpin,
 * because the stop is only picked up by the idle laps that the run-up starts.
 */
#include "screens/TweenAniController.h"

#include <cmath>

#include "economy/GameDataManager.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"
#include "screens/GamePanel.h"
#include "screens/ScreenKit.h"
#include "screens/UIDOMove.h"
#include "screens/UiKit.h"

namespace {
constexpr float kBaseWidth = 5.625f;  // the camera width the layout was made for
}

void TweenAniController::awake() {
    OneInstance::awake();
}
void TweenAniController::onDestroy() {
    OneInstance::onDestroy();
}
void TweenAniController::start() {
    // Scales the off-screen distance of type 2 pop-ups to the view width. A view 4.5 units wide
    // gives 0.8, so popUp2_y of -12 becomes -9.6.
    autoLayoutFactor = engine().camera().viewWidth() / kBaseWidth;
}

// Nothing moves here: the bar is put at its raised place at once and finished runs before the call
// returns. TitleBarDown later brings the bar into view.
void TweenAniController::CutToGame(ch::Node* titleBar, Done finished) {
    screens::playUISound(engine(), AudioClipName::Puzzle_UP);
    if (titleBar) titleBar->localPosition.y = titleBarMoveUp_y;
    screens::setActive(homeBG, false);
    if (finished) finished();
}

// The view is 10 units (1280 canvas units) high on every screen shape; a taller screen
// only narrows it. So the title bar keeps its drawn size and its positions on every screen:
// nothing is stretched or moved for tall screens, here or in CutToMain.
void TweenAniController::TitleBarDown(ch::Node* titleBar, Done finished) {
    // Without a bar there is nothing to wait for, but finished still runs so that the caller's
    // next step is not lost.
    if (!titleBar) {
        if (finished) finished();
        return;
    }
    titleBar->localPosition.y = titleBarMoveUp_y;
    // With the default times the bar lands after 0.6 s, so the pause button appears once it is at
    // rest.
    after(1.0, [this] {
        if (auto* gp = GamePanel::instance(engine())) gp->showPauseButton();
    });
    auto& tw = engine().tweens();
    // The delay makes the bar land together with the curtain: 0.6 - 0.5 = 0.1 s of waiting, then
    // 0.5 s of movement. The max keeps the delay from going negative when the bar's own time is
    // the longer one.
    tw.anchorMove(titleBar, {titleBar->localPosition.x, titleBarMoveDown_y}, titleBarMoveDown_t)
        .setEase(ch::Ease::InOutBack, titleBarOvershoot)
        .setDelay(std::max(0.0f, curtainMoveUp_t - titleBarMoveDown_t))
        .setTarget(this)
        .onComplete(std::move(finished));
}

void TweenAniController::CutToMain(ch::Node* titleBar, Done finished) {
    screens::playUISound(engine(), AudioClipName::Puzzle_UP);
    if (auto* gp = GamePanel::instance(engine())) gp->hidePauseButton();
    if (!titleBar) {
        screens::setActive(homeBG, true);
        if (finished) finished();
        return;
    }
    // The exit starts from the lowered place, wherever the bar stood before the call.
    titleBar->localPosition.y = titleBarMoveDown_y;
    // Copied so that the completion callback holds the node itself and needs no access to this
    // controller.
    ch::Node* bg = homeBG;
    engine()
        .tweens()
        .anchorMove(titleBar, {titleBar->localPosition.x, titleBarMoveUp_y}, titleBarMoveUp_t)
        .setEase(ch::Ease::InOutBack, titleBarOvershoot)
        .setTarget(this)
        .onComplete([bg, finished] {
            // The home background comes back only after the bar has gone up, 0.4 s by default; in
            // the branch without a bar it comes back at once.
            screens::setActive(bg, true);
            if (finished) finished();
        });
}

void TweenAniController::FadeAnimation(ch::Node* obj, float alpha, Done finished) {
    if (!obj) {
        if (finished) finished();
        return;
    }
    // The fade works on the canvas group's alpha, so a node without a group gets one first.
    if (!obj->canvasGroup()) obj->addCanvasGroup();
    engine().tweens().fade(obj, alpha, 0.3).onComplete(std::move(finished));
}

void TweenAniController::PopUpShow(ch::Node* popUp, Done finished, int type) {
    if (!popUp) return;
    auto& tw = engine().tweens();
    // The newest open or close wins: the one it replaces stops where it is and never
    // finishes, so a close tapped while the pop-up still opens is not undone by the opening.
    tw.killNode(popUp);
    if (type == 1) {
        // The first sight of a pop-up records its full scale, and later calls read it from
        // popUpList because the node's own scale may be anywhere between 1% and full. Only that
        // first show sets the small start size; a later one grows from where the last close left
        // it.
        auto it = popUpList.find(popUp);
        if (it == popUpList.end()) {
            it = popUpList.emplace(popUp, popUp->localScale).first;
            popUp->localScale = it->second * 0.01f;
        }
        // Only a new group starts transparent. An existing one keeps its alpha, so a show that
        // interrupts a close continues from the visible state instead of blinking.
        if (!popUp->canvasGroup()) popUp->addCanvasGroup().alpha = 0;
        tw.fade(popUp, 1, popUp_t);
        // Fade and scale last equally long, so finished hangs on the scale alone.
        tw.scale(popUp, it->second, popUp_t)
            .setEase(ch::Ease::OutBack, popUpOvershoot)
            .onComplete(std::move(finished));
    } else if (type == 2) {
        // Type 2 slides instead of scaling: it is placed at x 0, 12 units down at the base width,
        // and rises to y 0. It restarts from there on each show, even when it interrupts a close.
        popUp->setWorldPosition({0, popUp2_y * autoLayoutFactor, 0});
        ch::Vec3 to = popUp->worldPosition();
        to.y = 0;
        tw.move(popUp, to, popUp2_t)
            .setEase(ch::Ease::OutBack, popUp2Overshoot)
            .onComplete(std::move(finished));
    }
}

void TweenAniController::PopUpHide(ch::Node* popUp, Done finished, int type) {
    if (!popUp) return;
    auto& tw = engine().tweens();
    tw.killNode(popUp);  // see PopUpShow
    if (type == 1) {
        auto it = popUpList.find(popUp);
        // A pop-up hidden before its first show has its present scale recorded now. Otherwise the
        // next show would take the shrunken 1% for its full size.
        if (it == popUpList.end()) it = popUpList.emplace(popUp, popUp->localScale).first;
        if (!popUp->canvasGroup()) popUp->addCanvasGroup();
        tw.fade(popUp, 0, popUp_t);
        tw.scale(popUp, it->second * 0.01f, popUp_t)
            .setEase(ch::Ease::InBack, popUpOvershoot)
            .onComplete(std::move(finished));
    } else if (type == 2) {
        // Only y changes on the way out, so the pop-up leaves straight down from wherever it is.
        ch::Vec3 to = popUp->worldPosition();
        to.y = popUp2_y * autoLayoutFactor;
        tw.move(popUp, to, popUp2_t)
            .setEase(ch::Ease::OutBack, popUp2Overshoot)
            .onComplete(std::move(finished));
    }
}

void TweenAniController::StartSpin(ch::Node* turntable, Done finish) {
    if (!turntable) return;
    auto& tw = engine().tweens();
    // Ends a run-up, idle lap or slowing turn still acting on this wheel, so that two rotations
    // never compete for it.
    tw.killTarget(turntable);
    // Bring the wheel to the same picture a lap or less below the run-up's end, so the run-up
    // always turns forwards, whatever angle the last stop left it on.
    const float base = spinStart_angle - 360;
    // fmod keeps the sign of its first argument, so m ends above -360 and at most 0. With
    // spinStart_angle 360 the base is 0: a wheel left at 90 gives m = 90, then -270, and the
    // run-up turns 630 degrees from -270 to 360. A wheel left at -90 stays there and turns 450.
    float m = std::fmod(turntable->localRotation - base, 360.0f);
    if (m > 0) m -= 360;
    turntable->localRotation = base + m;
    // Makes the entry StopSpin looks for and drops a stop left over from an earlier spin, together
    // with its callback.
    spins_[turntable].reset();
    tw.rotate(turntable, spinStart_angle, spinStart_t)
        .setEase(ch::Ease::InQuad)
        .setTarget(turntable)
        .onComplete([this, turntable, finish = std::move(finish)] {
            // Runs before the idle lap is made, so a StopSpin called from inside finish is already
            // stored when the first lap ends.
            if (finish) finish();
            auto& tw = engine().tweens();
            // Lap and run-up meet at exactly this angle; from 360 to 720 is one whole turn, so the
            // endless repeat shows no jump.
            turntable->localRotation = spinStart_angle;
            ch::Tween lap = tw.rotate(turntable, spinMid_angle, spinMid_t);
            lap.setEase(ch::Ease::Linear).setLoops(-1).setTarget(turntable);
            // A stop is taken only where a lap ends, since the wheel then shows the same picture
            // as at spinStart_angle. With laps of 0.75 s, a stop asked for 0.25 s into a lap waits
            // another 0.5 s. The lambda keeps its own copy of the lap's handle so that it can end
            // the loop.
            lap.onLoopComplete([this, turntable, lap]() mutable {
                auto it = spins_.find(turntable);
                if (it == spins_.end() || !it->second) return;
                SpinStop stop = std::move(*it->second);
                // Moving the value out leaves the optional engaged, so it is reset to mark the
                // stop as taken.
                it->second.reset();
                lap.kill();
                // The lap ended a full turn further on; going back to the start angle looks the
                // same and makes the last turn exactly end_angle + offset long.
                turntable->localRotation = spinStart_angle;
                engine()
                    .tweens()
                    .rotate(turntable, stop.angle, spinStart_t)
                    .setEase(ch::Ease::OutQuad)
                    .setTarget(turntable)
                    .onComplete(std::move(stop.finished));
            });
        });
}

void TweenAniController::StopSpin(ch::Node* turntable, float end_angle, float offset,
                                  Done finished) {
    auto it = spins_.find(turntable);
    if (it == spins_.end()) return;
    // An end_angle of 720 with offset 15 gives 360 + 720 + 15 = 1095, two turns and 15 degrees
    // past the lap's end. A second stop before then replaces the first, whose finished never runs;
    // one asked for during the run-up waits for the first idle lap to end.
    it->second = SpinStop{spinStart_angle + end_angle + offset, std::move(finished)};
}

void TweenAniController::flyCoin(ch::Vec3 from, float fromScale, ch::Node* end, Done arrived) {
    ch::Node* layer = coinLayer ? coinLayer : node();
    ch::Node* coin = layer->addChild("coin");
    auto& image = coin->addImage();
    image.picture = "icon/coin";
    image.size = {56, 56};
    image.raycastTarget = false;
    coin->setWorldPosition(from);
    const ch::Vec3 base = coin->localScale;
    coin->localScale = base * fromScale;
    auto& tw = engine().tweens();
    // The coin first hops to a spot up to one unit to either side and up to one unit lower, so
    // coins leaving one point spread out.
    const ch::Vec3 hop{from.x + looks_.range(-1.0f, 1.0f), from.y + looks_.range(-1.0f, 0.0f), 0};
    const float power = looks_.range(0.4f, 0.6f);
    const double hopTime = looks_.range(0.8, 1.1);
    ch::Vec3 endScale = base;
    if (end) {
        const ch::Vec3 e = end->lossyScale(), l = layer->lossyScale();
        // lossyScale includes the parents, so it is divided by the layer's to get a local scale:
        // an end at 0.5 in a layer at 0.25 needs 2. A layer scale of zero would divide by zero, so
        // the coin's own scale is kept then.
        if (l.x != 0 && l.y != 0) endScale = {e.x / l.x, e.y / l.y, 1};
    }
    auto seq = tw.sequence();
    seq.append(tw.jump(coin, hop, power, 3, hopTime).setEase(ch::Ease::InSine));
    // Read once at take-off: an end that moves during the flight is not followed.
    const ch::Vec3 target = end ? end->worldPosition() : from;
    seq.append(tw.scale(coin, endScale, 1.0).setEase(ch::Ease::InExpo));
    // Joined to the scale, so shrinking and flying share the last second; the whole flight takes
    // 1.8 to 2.1 s.
    seq.join(tw.move(coin, target, 1.0).setEase(ch::Ease::InBack));
    seq.onComplete([coin, arrived] {
        coin->destroy();
        if (arrived) arrived();
    });
}

void TweenAniController::GoldMove(int goldNum, ch::Node* start, ch::Node* end, Done finished) {
    if (!start) return;
    for (int i = 0; i < goldNum; ++i) flyCoin(start->worldPosition(), 1, end, finished);
}

void TweenAniController::GoldPointMove(int goldNum, ch::Node* end, ch::Vec3 start_point,
                                       float start_scale, Done finished) {
    if (goldNum <= 0) return;
    if (!finished) {
        // Paid the moment the coins leave, so nothing is lost if the game ends while they
        // fly; each coin only moves the counter on as it lands.
        GameDataManager* data = GameDataManager::instance(engine());
        // The amount addGoldFlying returns, not goldNum, is what landGold is told about later.
        // Without a data manager nothing is stored and it is 0.
        const int payout = data ? data->addGoldFlying(goldNum, "merge") : 0;
        ch::Engine& e = engine();
        // Looks the data manager up again on landing instead of keeping a pointer through the
        // flight.
        finished = [&e, payout] {
            if (auto* d = GameDataManager::instance(e)) d->landGold(payout, 1);
        };
    }
    for (int i = 0; i < goldNum; ++i) flyCoin(start_point, start_scale, end, finished);
}

void TweenAniController::GoldPointMove(int goldNum, ch::Vec3 startPoint, float startScale) {
    // The null callback selects the branch that stores the gold.
    GoldPointMove(goldNum, goldTarget, startPoint, startScale, nullptr);
}

void TweenAniController::PuzzleMove(int goldNum, ch::Node* start, ch::Node* end, Done finished) {
    flyPieces(goldNum, start, end, std::move(finished), false);
}

void TweenAniController::PuzzleMoveTwo(int goldNum, ch::Node* start, ch::Node* end, Done finished) {
    flyPieces(goldNum, start, end, std::move(finished), true);
}

void TweenAniController::flyPieces(int goldNum, ch::Node* start, ch::Node* end, Done finished,
                                   bool curved) {
    if (!start || goldNum <= 0) return;
    ch::Node* layer = coinLayer ? coinLayer : node();
    auto& tw = engine().tweens();
    const ch::Vec3 l = layer->lossyScale();
    auto inLayer = [&l](ch::Vec3 s) {
        return l.x != 0 && l.y != 0 ? ch::Vec3{s.x / l.x, s.y / l.y, 1} : s;
    };
    // Pieces pop up at 1.3 times the start picture's size, converted to the layer's scale: 0.02 in
    // a layer at 0.01 is 2, grown to 2.6.
    ch::Vec3 grown = inLayer(start->lossyScale());
    grown.x *= 1.3f;
    grown.y *= 1.3f;
    const ch::Vec3 endScale = end ? inLayer(end->lossyScale()) : grown;
    for (int i = 0; i < goldNum; ++i) {
        ch::Node* piece = layer->addChild("CashIcon");
        if (start->image()) piece->addImage() = *start->image();
        if (piece->image()) piece->image()->raycastTarget = false;
        ch::Vec3 at = start->worldPosition();
        // A single piece starts exactly on the picture; several are scattered so that they do not
        // cover one another.
        if (goldNum > 1) {
            at.x += looks_.range(-0.4f, 0.4f);
            at.y += looks_.range(-0.4f, 0.4f);
        }
        piece->setWorldPosition(at);
        piece->localScale = {0, 0, 1};
        const ch::Vec3 to = end ? end->worldPosition() : at;
        auto seq = tw.sequence();
        // Each piece waits 0.15 s longer than the one before. Pop-up, wiggle and flight take 1.9
        // s, so the third piece of a straight flight lands after 2.2 s.
        seq.appendInterval(i * 0.15);
        seq.append(tw.scale(piece, grown, 0.5).setEase(ch::Ease::OutBack));
        seq.append(tw.rotate(piece, 15, 0.15));
        seq.append(tw.rotate(piece, -10, 0.15));
        seq.append(tw.rotate(piece, 0, 0.1));
        if (curved) {
            // Builds a setter for one axis. It reads the position afresh and changes a single
            // coordinate, so the x and y tweens running side by side do not overwrite each other.
            auto axis = [piece](int k) {
                return [piece, k](float v) {
                    ch::Vec3 p = piece->worldPosition();
                    (k == 0 ? p.x : p.y) = v;
                    piece->setWorldPosition(p);
                };
            };
            seq.append(tw.scale(piece, endScale, 0.6).setEase(ch::Ease::InExpo));
            seq.join(tw.value([piece] { return piece->worldPosition().x; }, axis(0), to.x, 1.0)
                         .setEase(ch::Ease::InOutCubic)
                         .setTarget(piece));
            seq.join(tw.value([piece] { return piece->worldPosition().y; }, axis(1), to.y, 1.0)
                         .setEase(ch::Ease::InCubic)
                         .setTarget(piece));
        } else {
            seq.append(tw.scale(piece, endScale, 1.0).setEase(ch::Ease::InExpo));
            seq.join(tw.move(piece, to, 1.0).setEase(ch::Ease::InBack));
        }
        seq.onComplete([piece, finished] {
            piece->destroy();
            if (finished) finished();
        });
        seq.setTarget(piece);  // gone with the piece, should its layer go first
    }
}

void TweenAniController::PuzzleMove(ch::Node* rectTrans, float x, float y, Done finished) {
    if (!rectTrans) return;
    // There is one mover for all callers, so a later move stops this one on its way and its
    // finished never runs.
    if (auto* mover = UIDOMove::instance(engine())) {
        mover->UIMoveAction(rectTrans, x, y, ch::Ease::InQuad, ch::Ease::OutQuad, 1, 1, 0, 0,
                            std::move(finished));
        return;
    }
    // Without a mover the rectangle jumps to its place, and finished still runs.
    rectTrans->localPosition.x = x;
    rectTrans->localPosition.y = y;
    if (finished) finished();
}

void TweenAniController::ThemesMove(ch::Node* themes_move, float x, float y, float w,
                                    Done finished) {
    ch::Node* piece = themes_move;
    if (!piece) {
        if (finished) finished();
        return;
    }
    // Both effects are optional. They are made before the piece is moved to the end of its
    // siblings, which is what leaves the rays beneath it.
    ch::Node* sparkle = fx_themes_1 ? fx_themes_1(piece) : nullptr;
    ch::Node* behind = fx_themes && piece->parent() ? fx_themes(piece->parent()) : nullptr;
    // The piece flies over the picture's other pieces, its rays just under it.
    piece->setSiblingIndex(
        static_cast<int>(piece->parent() ? piece->parent()->children().size() : 0));
    if (auto* im = piece->image()) im->size = {kThemesPieceSide, kThemesPieceSide};
    const float z = piece->worldPosition().z;
    piece->setWorldPosition({0, 0, z});
    piece->localRotation = 0;
    piece->localScale = {0, 0, 1};
    if (behind) behind->setWorldPosition({0, 0, z});
    auto& tw = engine().tweens();
    // From here on size is changed through scale alone, on a picture of side 425: a slot 170 wide
    // gives 0.4, and the pop-up scale of 0.67 shows about 285.
    const float landed = w / kThemesPieceSide;
    auto seq = tw.sequence();
    seq.append(
        tw.scale(piece, {kThemesPopScale, kThemesPopScale, 1}, 0.5).setEase(ch::Ease::OutBack));
    seq.append(tw.rotate(piece, 15, 0.15));
    seq.append(tw.rotate(piece, -10, 0.15));
    seq.append(tw.rotate(piece, 0, 0.1));
    ch::Engine& e = engine();
    seq.appendCallback([&e, piece, behind, x, y] {
        if (behind) behind->destroy();
        if (auto* tac = TweenAniController::instance(e)) tac->PuzzleMove(piece, x, y);
    });
    // PuzzleMove takes one second from the callback above. Waiting 0.4 s and shrinking for 0.6 s
    // fills the same second, so the piece reaches its size and its slot together; change one time
    // and the other must follow.
    seq.appendInterval(0.4);
    seq.append(tw.scale(piece, {landed, landed, 1}, 0.6).setEase(ch::Ease::InOutBack));
    seq.onComplete([piece, sparkle, x, y, finished] {
        if (sparkle) sparkle->destroy();
        // In its slot even when another flight took the mover over on the way.
        piece->localPosition.x = x;
        piece->localPosition.y = y;
        if (finished) finished();
    });
    seq.setTarget(piece);
}

ch::Node* TweenAniController::makeThemesSparkle(ch::Node* parent) {
    ch::Node* fx = ui::group(parent, "fx_themes_1");
    const float c = kThemesPieceSide / 2;
    int k = 0;
    for (const ch::Vec2 at : {ch::Vec2{-c, c}, ch::Vec2{c, c}, ch::Vec2{c, -c}, ch::Vec2{-c, -c}}) {
        ch::Node* star = ui::image(fx, "Star" + std::to_string(k), "icon/star", at, {110, 110},
                                   ui::colors::gold);
        star->image()->raycastTarget = false;
        // The four twinkle in turn.
        star->localScale = {0.6f, 0.6f, 1};
        // The delays are 0, 0.1, 0.2 and 0.3 s. The loops never end by themselves, so each is tied
        // to its star and goes with it.
        parent->engine()
            .tweens()
            .scale(star, {1.15f, 1.15f, 1}, 0.25)
            .setDelay(0.1 * k++)
            .setLoops(-1, ch::LoopType::Yoyo)
            .setTarget(star);
    }
    return fx;
}

ch::Node* TweenAniController::makeThemesRays(ch::Node* parent) {
    ch::Node* fx = ui::group(parent, "fx_themes");
    ui::image(fx, "Glow", "ui/glow", {0, 0}, {700, 700}, {1, 0.86f, 0.4f, 0.9f})
        ->image()
        ->raycastTarget = false;
    ch::Node* rays = ui::image(fx, "Rays", "ui/rays", {0, 0}, {820, 820}, {1, 0.9f, 0.5f, 0.8f});
    rays->image()->raycastTarget = false;
    parent->engine().tweens().rotate(rays, -360, 4).setLoops(-1).setTarget(rays);
    return fx;
}

void TweenAniController::floatScore(int gain, ch::Vec3 at) {
    ch::Node* layer = coinLayer ? coinLayer : node();
    ch::Node* label = layer->addChild("ScoreGain");
    auto& t = label->addText();
    t.text = "+" + std::to_string(gain);
    t.fontSize = 46;
    t.color = {1, 0.92f, 0.45f, 1};
    t.size = {200, 60};
    label->setWorldPosition(at);
    auto& tw = engine().tweens();
    // Read after setWorldPosition, because the rise is done in local coordinates.
    const ch::Vec3 p = label->localPosition;
    tw.anchorMove(label, {p.x, p.y + 110}, 0.9).setEase(ch::Ease::OutQuad);
    // The fade starts at 0.5 s and lasts 0.4 s, ending with the 0.9 s rise, so the label is
    // removed when both are over.
    tw.fade(label, 0, 0.4).setDelay(0.5).onComplete([label] { label->destroy(); });
}

void TweenAniController::CubeMerge(ch::Node* cube, std::function<void()> finished) {
    if (!cube) {
        if (finished) finished();
        return;
    }
    if (GamePanel* gp = GamePanel::instance(engine()))
        if (const int gain = gp->takeScoreGain(); gain > 0) floatScore(gain, cube->worldPosition());
    auto& tw = engine().tweens();
    // The pulse goes to 1.25 times this scale and back in 0.1 s each way, so finished runs after
    // 0.2 s.
    const ch::Vec3 base = cube->localScale;
    auto seq = tw.sequence();
    seq.append(tw.scale(cube, base * cubeScale_delta, cubeScale_t));
    seq.append(tw.scale(cube, base, cubeScale_t));
    seq.onComplete(std::move(finished));
}
