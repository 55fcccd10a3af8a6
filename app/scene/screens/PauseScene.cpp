/*
 * Builds the pause, game over and rating pop-ups. Each builder adds the panel's behaviour to a new
 * pop-up node, lays out a window under it, and stores in the behaviour the nodes it needs later;
 * plain labels and pictures are not stored. The pop-up's root node is returned to the caller.
 */
#include "app/scene/screens/ScreenScene.h"
#include "app/scene/screens/UiKit.h"
#include "engine/Node.h"
#include "screens/PausePanel.h"

using namespace ui;

ch::Node* buildPausePanel(ch::Node* windowGroup) {
    ch::Node* p = popUp(windowGroup, "PausePanel");
    auto* pp = p->addBehaviour<PausePanel>();
    ch::Node* w = window(p, "Window", {560, 700}, "Paused", colors::blue);
    pp->Window = w;
    pp->MusicButton = iconButton(w, "MusicButton", "icon/music", {-90, 170}, 130, colors::purple);
    // The icon is found by name among the button's children, so this depends on iconButton naming
    // its picture "Icon". The label is a separate node on the window, 88 units below the button's
    // centre, and does not move with it.
    pp->MusicIcon = pp->MusicButton->find("Icon");
    text(w, "MusicLabel", "Music", {-90, 82}, 26, colors::inkSoft);
    pp->SoundButton = iconButton(w, "SoundButton", "icon/sound", {90, 170}, 130, colors::purple);
    pp->SoundIcon = pp->SoundButton->find("Icon");
    text(w, "SoundLabel", "Sound", {90, 82}, 26, colors::inkSoft);
    pp->ResumeButton =
        labelButton(w, "ResumeButton", "Resume", {0, -20}, {400, 110}, colors::green, "icon/play");
    pp->RestartButton = labelButton(w, "RestartButton", "Restart", {0, -145}, {400, 110},
                                    colors::orange, "icon/restart");
    pp->HomeButton =
        labelButton(w, "HomeButton", "Home", {0, -270}, {400, 110}, colors::blue, "icon/home");
    // Sits 30 units in from the right and top edges: the 560 by 700 window reaches 280 and 350
    // from its centre. Change the window's size and this position must follow.
    pp->CloseButton = iconButton(w, "CloseButton", "icon/close", {250, 320}, 84, colors::red);
    return p;
}

ch::Node* buildGameOverPanel(ch::Node* windowGroup) {
    ch::Node* p = popUp(windowGroup, "GameOverPanel");
    auto* go = p->addBehaviour<GameOverPanel>();
    ch::Node* w = window(p, "Window", {560, 620}, "Game Over", colors::red);
    go->Window = w;
    image(w, "Trophy", "icon/trophy", {0, 160}, {140, 140}, colors::gold);
    text(w, "ScoreLabel", "SCORE", {0, 66}, 28, colors::inkSoft);
    go->ScoreText = text(w, "ScoreText", "0", {0, 6}, 88, colors::ink);
    go->BestText = text(w, "BestText", "Best 0", {0, -72}, 34, {0.85f, 0.55f, 0.1f, 1});
    go->RestartButton = labelButton(w, "RestartButton", "Play again", {0, -200}, {400, 116},
                                    colors::green, "icon/restart");
    // Built and stored although it is hidden at once, so the behaviour still has a node in this
    // field.
    go->CloseButton = iconButton(w, "CloseButton", "icon/close", {250, 280}, 84, colors::red);
    go->CloseButton->setActive(false);  // no way back into a lost game
    return p;
}

// The settings fill the behaviour's own fields before the layout starts, and the display name is
// also built into the question, so a later change to the settings does not alter that text.
ch::Node* buildRatePanel(ch::Node* windowGroup, const ScreenSettings& settings) {
    ch::Node* p = popUp(windowGroup, "RatePanel");
    auto* rp = p->addBehaviour<RatePanel>();
    rp->appid = settings.packageName;
    rp->supportEmail = settings.supportEmail;
    rp->displayName = settings.displayName;
    rp->openUrl = settings.openUrl;
    ch::Node* w = window(p, "content", {600, 560}, "Enjoying it?", colors::purple);
    rp->content = w;
    text(w, "Ask", "How many stars would you give\n" + settings.displayName + "?", {0, 130}, 32,
         colors::ink);
    // The stars stand 100 units apart, centred on the window: x is -200, -100, 0, 100 and 200.
    // Names count from 1 but buttonList counts from 0, so Star1 is entry 0 and Star5 is entry 4.
    for (int i = 0; i < 5; ++i) {
        ch::Node* star = button(w, "Star" + std::to_string(i + 1), "icon/star",
                                {-200.0f + 100.0f * static_cast<float>(i), 0}, {96, 96},
                                {0.78f, 0.8f, 0.86f, 1});
        rp->buttonList[i] = star;
    }
    text(w, "Thanks", "Your rating helps a small studio", {0, -100}, 26, colors::inkSoft);
    rp->CloseButton = labelButton(w, "CloseButton", "Later", {0, -190}, {260, 90}, colors::grey);
    return p;
}
