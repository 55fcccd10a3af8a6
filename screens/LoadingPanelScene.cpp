/*
 * Builds the loading screen and gives LoadingPanel the two nodes its update changes, the bar and
 * the percentage. The behaviour is added last, once both exist.
 */
#include "screens/LoadingPanel.h"

#include "engine/Node.h"
#include "screens/UiKit.h"

using namespace ui;

ch::Node* LoadingPanel::build(const ScreenContext& context) {
    ch::Node* canvas = context.canvas;
    ch::Node* panel = group(canvas, "LoadingPanel");
    // Half as large again as the screen, so its edges stay out of sight, and a raycast target, so
    // presses stop here.
    ch::Node* bg = image(panel, "Background", "ui/plain", {0, 0},
                         {kScreenW * 1.5f, kScreenH * 1.5f}, colors::night);
    bg->image()->raycastTarget = true;
    image(panel, "Glow", "ui/glow", {0, 180}, {900, 900}, {0.35f, 0.45f, 0.95f, 0.25f});
    // A little stack of cubes over the name.
    const int numbers[4] = {2, 3, 5, 8};
    for (int i = 0; i < 4; ++i)
        image(panel, "Cube" + std::to_string(i), "cube_" + std::to_string(numbers[i]),
              {-165.0f + 110.0f * static_cast<float>(i), 300.0f + (i % 2 ? 24.0f : 0.0f)},
              {100, 100});
    text(panel, "Title", "Cube Harbor", {0, 140}, 88, colors::white);
    text(panel, "Subtitle", "merge, stack, rise", {0, 60}, 30, {0.7f, 0.75f, 0.95f, 1});
    image(panel, "BarBack", "ui/pill", {0, -330}, {460, 40}, {0.2f, 0.22f, 0.32f, 1});
    auto* fill = image(panel, "sliderImage", "ui/pill", {0, -330}, {460, 40}, colors::gold);
    // update adds to this value frame by frame, so the bar has to begin empty.
    fill->image()->fillAmount = 0;
    text(panel, "loadingNumberText", "0%", {0, -400}, 34, colors::white);
    auto* lp = panel->addBehaviour<LoadingPanel>();
    lp->sliderImage = fill;
    lp->loadingNumberText = panel->find("loadingNumberText");
    return panel;
}
