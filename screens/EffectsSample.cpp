/*
 * Builds one card that shows the decorations side by side, so each can be looked at without
 * playing to the screen that uses it. build makes a node for each sample, attaches its behaviour
 * and sets the few fields it needs; the behaviours do the rest, and the panel itself only handles
 * its close button.
 */
#include "screens/EffectsSample.h"

#include "effects/FrameAnimation.h"
#include "effects/LayoutFitters.h"
#include "effects/LoopTweens.h"
#include "effects/MaterialSweeps.h"
#include "effects/SwitchImage.h"
#include "effects/TextSpacing.h"
#include "engine/Node.h"
#include "screens/UiKit.h"

void EffectsSample::bind() {
    onPress(closeButton, [this] { close(); });
}

using namespace ui;

ch::Node* EffectsSample::build(const ScreenContext& context) {
    ch::Node* p = popUp(context.windowGroup, kName);
    auto* panel = p->addBehaviour<EffectsSample>();
    const ch::Vec2 size{620, 900};
    ch::Node* w = popUpCard(p, size, "Effects", colors::blue);
    panel->Window = w;

    // Top row: a frame loop, a highlight sweeping over a card, a dissolving cube.
    ch::Node* frames = image(w, "Frames", "cube_1", {-190, 250}, {130, 130});
    auto* loop = frames->addBehaviour<PlayImageAnimation_r1>();
    loop->imageList = {"cube_1", "cube_2", "cube_3", "cube_4", "cube_5"};
    loop->speen = 0.4f;
    ch::Node* shine = image(w, "Shine", "ui/round", {0, 250}, {170, 130}, colors::gold);
    shine->addBehaviour<LightFlash>()->lightoffset = 0.7f;
    image(w, "Clip", "cube_7", {190, 250}, {130, 130})->addBehaviour<LoopClip>();

    // Middle row: the pulse, the spin, the country's note.
    ch::Node* pulse = text(w, "TapToPlay", "TAP!", {-190, 60}, 52, colors::ink);
    // This behaviour and the spin below sit on the card and are pointed at the node they move,
    // unlike the others, which sit on their own picture.
    w->addBehaviour<ScaleAnimation>()->TapToPlay = pulse;
    ch::Node* card = image(w, "OvoCard", "ui/rays", {0, 60}, {170, 170}, colors::gold);
    w->addBehaviour<OvoRotate>()->OvoCard = card;
    auto* flag =
        image(w, "Country", "icon/cash", {190, 60}, {110, 110})->addBehaviour<SwitchImage>();
    // Both pictures are given, and SwitchImage makes the choice between them.
    flag->us_image = "icon/cash_us";
    flag->id_image = "icon/cash";

    // A spaced two-line title.
    ch::Node* spaced = text(w, "Spaced", "LETTER\nSPACING", {0, -110}, 44, colors::ink);
    spaced->text()->size = {520, 110};
    spaced->addBehaviour<TextSpacing>()->_textSpacing = 10;

    // A list fitted to its three pills, on a tinted back that shows its size.
    ch::Node* list = image(w, "List", "ui/round", {0, -270}, {10, 10}, colors::hud);
    // Pills 110 wide placed 130 apart leave gaps of 20, the same as the spacing given to the
    // layout below. Together they span 3 * 110 + 2 * 20 = 370, far more than the back's starting
    // size of 10.
    for (int i = 0; i < 3; ++i)
        image(list, "Item", "ui/pill", {-130.0f + 130 * i, 0}, {110, 50}, colors::green);
    auto* fit = list->addBehaviour<ContentLayout>();
    fit->isV = false;
    fit->spacing = 20;

    panel->closeButton = labelButton(w, "Close", "Close", {0, -380}, {300, 80}, colors::green);
    return p;
}
