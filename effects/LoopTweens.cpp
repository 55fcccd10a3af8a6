#include "effects/LoopTweens.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/tween/Tween.h"

void ScaleAnimation::TapToPlayScale() {
    if (!TapToPlay) return;
    auto& tw = engine().tweens();
    auto seq = tw.sequence();
    seq.append(tw.scale(TapToPlay, {0.8f, 0.8f, 0.8f}, 0.6))
        .appendInterval(0.01)
        .append(tw.scale(TapToPlay, {1, 1, 1}, 0.6));
    seq.setLoops(-1).setTarget(this);
}

void OvoRotate::start() {
    if (!OvoCard) return;
    // To -360 the long way round (a tween to an angle is never shortened).
    engine()
        .tweens()
        .rotate(OvoCard, -360, 10)
        .setEase(ch::Ease::Linear)
        .setLoops(-1)
        .setTarget(this);
}
