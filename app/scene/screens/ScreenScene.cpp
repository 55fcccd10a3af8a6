#include "app/scene/screens/ScreenScene.h"

#include "app/scene/screens/UiKit.h"
#include "engine/Node.h"
#include "guide/NewPlay.h"
#include "guide/NewUser.h"
#include "screens/GamePanel.h"
#include "screens/LevelChoosePanel.h"
#include "screens/TweenAniController.h"
#include "screens/UIDOMove.h"
#include "screens/UIManager.h"

using namespace ui;

namespace {
constexpr float kCanvasUnitsPerWorld = 128;
}

ch::Node* makeCanvas(ch::Node* parent, const std::string& name) {
    ch::Node* canvas = parent->addChild(name);
    const float s = 1 / kCanvasUnitsPerWorld;
    canvas->localScale = {s, s, 1};
    return canvas;
}

ScreenScene buildScreens(ch::Node* parent, ch::Node* economyNode, const ScreenSettings& settings) {
    ScreenScene scene;
    ch::Node* canvas = makeCanvas(parent, "Canvas");
    scene.canvas = canvas;
    auto* ui = canvas->addBehaviour<UIManager>();
    auto* tac = canvas->addBehaviour<TweenAniController>();
    canvas->addBehaviour<UIDOMove>();
    scene.ui = ui;
    scene.animations = tac;

    // The home background hides the board while home and the level choice are up.
    tac->homeBG = image(canvas, "homeBG", "ui/plain", {0, 0}, {kScreenW * 1.5f, kScreenH * 1.5f},
                        colors::night);
    tac->homeBG->image()->raycastTarget = true;
    ui->gamePanel = buildGamePanel(canvas, *ui);
    ui->homePanel = buildHomePanel(canvas);
    ui->levelChoosePanel = buildLevelChoosePanel(canvas);
    // The level choice shrinks the home's play button away while it is up.
    ui->levelChoosePanel->getBehaviour<LevelChoosePanel>()->play =
        ui->homePanel->find("PlayButton");

    // The guide's hints draw over the board and the heads-up display.
    ch::Node* guideLayer = group(canvas, "NewUserSteps");
    auto* guide = economyNode->addBehaviour<NewUser>();
    buildGuideSteps(guideLayer, *guide);
    scene.guide = guide;

    ch::Node* windows = group(canvas, "WindowGroup");
    ui->WindowGroup = windows;
    ui->pausePanel = buildPausePanel(windows);
    ui->gameOverPanel = buildGameOverPanel(windows);
    ui->revivePanel = buildRevivePanel(windows);
    ui->boomSkillPanel = buildBoomSkillPanel(windows);
    ui->mergeRewardPanel = buildMergeRewardPanel(windows, canvas, ui->gamePanel);
    ui->RatePanel = buildRatePanel(windows, settings);
    GamePanel* gp = ui->gamePanel->getBehaviour<GamePanel>();
    ui->ClockSkillPanel = buildSkillGuide(windows, true, gp->timeSkillButton);
    ui->KnifeSkillPanel = buildSkillGuide(windows, false, gp->knifeSkillButton);
    ui->newUserWindow = buildNewUserWindow(windows);

    // Skill animations play over everything, outside the pop-up layer: their end resumes
    // the clock.
    gp->skillLayer = group(canvas, "SkillLayer");

    guide->skipButton = gp->skipButton;
    if (guide->celebration)
        if (auto* cheer = guide->celebration->getBehaviour<Newplay4>())
            cheer->skipButton = gp->skipButton;
    guide->titleBar = gp->TitleBar;
    guide->pauseButton = gp->PauseButton;
    guide->upButton = gp->UpButton;
    guide->cashButton = gp->CashButton;
    guide->dailyBonusButton = gp->DailyBonusButton;

    tac->coinLayer = canvas;
    tac->goldTarget = ui->gold;

    ch::Node* tip = group(canvas, "TipText");
    image(tip, "Back", "ui/pill", {0, 0}, {640, 84}, {0.08f, 0.09f, 0.14f, 1});
    text(tip, "Label", "", {0, 0}, 30);
    tip->setActive(false);
    ui->TipText = tip;
    return scene;
}
