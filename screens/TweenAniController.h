// The shared interface animations: the title bar's entry and exit, pop-ups opening and
// closing, fades, coins flying to a counter and the merge pulse of a cube. Also the board's
// animation outlet, so merges pulse and coins fly on screen.
#pragma once
#include <functional>
#include <map>
#include <optional>

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/OneInstance.h"
#include "engine/Random.h"
#include "outlets/GameOutlets.h"

namespace ch {
class Node;
}

class TweenAniController : public ch::OneInstance<TweenAniController, "TweenAniController">,
                           public AnimationOutlet {
  public:
    using Done = std::function<void()>;

    // Set with the scene (canvas units, seconds).
    float titleBarMoveUp_y = 860;
    float titleBarMoveUp_t = 0.4f;
    float titleBarMoveDown_y = 540;
    float titleBarMoveDown_t = 0.5f;
    float titleBarOvershoot = 1.2f;
    float curtainMoveUp_t = 0.6f;
    float popUp_t = 0.3f;
    float popUpOvershoot = 1.4f;
    float popUp2_t = 0.4f;
    float popUp2_y = -12;
    float popUp2Overshoot = 1.2f;
    // The lucky wheel: the run-up to the idle spin, one lap of it (degrees, seconds); the
    // stop takes as long as the run-up.
    float spinStart_angle = 360;
    float spinStart_t = 1.5f;
    float spinMid_angle = 720;
    float spinMid_t = 0.75f;
    float cubeScale_delta = 1.25f;
    float cubeScale_t = 0.1f;
    ch::Node* homeBG = nullptr;
    ch::Node* coinLayer = nullptr;   // where flying coins are made (the canvas)
    ch::Node* goldTarget = nullptr;  // the gold counter coins fly to
    float autoLayoutFactor = 1;

    std::map<ch::Node*, ch::Vec3> popUpList;

    void awake() override;
    void onDestroy() override;
    void start() override;

    void CutToGame(ch::Node* titleBar, Done finished);
    void TitleBarDown(ch::Node* titleBar, Done finished);
    void CutToMain(ch::Node* titleBar, Done finished);
    void FadeAnimation(ch::Node* obj, float alpha, Done finished);
    void PopUpShow(ch::Node* popUp, Done finished, int type = 1);
    void PopUpHide(ch::Node* popUp, Done finished, int type = 1);
    // One coin per unit from `start`'s place to `end`; finished runs once per coin.
    // The wheel speeds up to its idle spin (finish runs then) and turns on without end.
    void StartSpin(ch::Node* turntable, Done finish);
    // At the end of the idle spin's current lap, slows down onto spinStart_angle + end_angle +
    // offset; then finished. Nothing when the wheel does not spin.
    void StopSpin(ch::Node* turntable, float end_angle, float offset, Done finished);
    void GoldMove(int goldNum, ch::Node* start, ch::Node* end, Done finished);
    // As GoldMove, from start_point at start_scale. Without finished the coins are gold: all
    // of it stored at once, the counters counting up as each coin lands.
    void GoldPointMove(int goldNum, ch::Node* end, ch::Vec3 start_point, float start_scale,
                       Done finished);
    // goldNum copies of the `start` picture (cash icons) pop up around it one after another,
    // wiggle and fly to `end`; finished runs once per piece as it lands, in the order they
    // started.
    void PuzzleMove(int goldNum, ch::Node* start, ch::Node* end, Done finished);
    // As PuzzleMove, with a quicker shrink and the two axes flown apart: x eases in and out,
    // y eases in, so the pieces curve into `end`.
    void PuzzleMoveTwo(int goldNum, ch::Node* start, ch::Node* end, Done finished);
    // Moves an interface rectangle to (x, y) in a second, x easing in and y easing out (a
    // curve), through the one UIDOMove; finished when it is there.
    void PuzzleMove(ch::Node* rectTrans, float x, float y, Done finished = nullptr);
    // A won picture piece: it pops up large at the screen's centre with its effects, wiggles,
    // and flies into its slot (x, y) of the picture, shrinking to side w; finished once it
    // has landed, always in its slot.
    void ThemesMove(ch::Node* themes_move, float x, float y, float w, Done finished);
    // The effects of ThemesMove, set with the scene: fx_themes_1 is made inside the piece and
    // rides along; fx_themes is made beside it, behind, and goes before the flight.
    std::function<ch::Node*(ch::Node*parent)> fx_themes_1, fx_themes;
    // Our drawings of them: gold stars twinkling on the piece's corners; a glow and turning
    // rays.
    static ch::Node* makeThemesSparkle(ch::Node* parent);
    static ch::Node* makeThemesRays(ch::Node* parent);
    static constexpr float kThemesPieceSide = 425;
    static constexpr float kThemesPopScale = 0.67f;

    // AnimationOutlet.
    void CubeMerge(ch::Node* cube, std::function<void()> finished) override;
    // The board's gold cube: goldNum gold, stored at the merge, flying to the gold counter.
    void GoldPointMove(int goldNum, ch::Vec3 startPoint, float startScale) override;

  private:
    void flyPieces(int goldNum, ch::Node* start, ch::Node* end, Done finished, bool curved);
    // A "+N" that rises from a merged cube and fades.
    void floatScore(int gain, ch::Vec3 at);
    void flyCoin(ch::Vec3 from, float fromScale, ch::Node* end, Done arrived);
    // Cosmetic draws (coin paths) come from a source of their own, so flying coins never
    // shift the rows the board draws.
    ch::Random looks_{7};
    // The stop each spinning wheel waits for, taken at the end of a lap.
    struct SpinStop {
        float angle = 0;
        Done finished;
    };
    std::map<ch::Node*, std::optional<SpinStop>> spins_;
};
