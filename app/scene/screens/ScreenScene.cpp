#include "app/scene/screens/ScreenScene.h"

#include "collections/GetFragmentsPanel.h"
#include "collections/NewTaskPanel.h"
#include "collections/PackagePanel.h"
#include "collections/PuzzleRewardPanel.h"
#include "collections/RobloxPuzzlePanel.h"
#include "collections/RobloxRulePanel.h"
#include "collections/RobloxShopPanel.h"
#include "collections/RobloxSuccessPanel.h"
#include "collections/RookiePackage.h"
#include "collections/WithdrawalPanel.h"
#include "engine/Node.h"
#include "guide/GuideSteps.h"
#include "guide/NewPlay.h"
#include "guide/NewPlaySkill.h"
#include "guide/NewUser.h"
#include "rewards/CasePanel.h"
#include "rewards/CashRewardPanel.h"
#include "rewards/ChallengePanel.h"
#include "rewards/DailyReward.h"
#include "rewards/MergeRewardPanel.h"
#include "rewards/RewardScreens.h"
#include "rewards/SpinPanel.h"
#include "rewards/TaskPanel.h"
#include "rewards/TaskTip.h"
#include "rewards/WithdrawPanel_Paypal.h"
#include "screens/BoomSkillPanel.h"
#include "screens/EffectsSample.h"
#include "screens/GameOverPanel.h"
#include "screens/GamePanel.h"
#include "screens/HomePanel.h"
#include "screens/LevelChoosePanel.h"
#include "screens/LoadingPanel.h"
#include "screens/NewUserWindowPanel.h"
#include "screens/PausePanel.h"
#include "screens/RatePanel.h"
#include "screens/RevivePanel.h"
#include "screens/TweenAniController.h"
#include "screens/UIDOMove.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"

using namespace ui;

namespace {
constexpr float kCanvasUnitsPerWorld = 128;

// Every pop-up of the game, from the bottom of the pop-up layer to its top. A new pop-up is
// one line here: the screen manager, Escape, the script runner's `show` and the screenshots
// all find it through the registry it joins when it is made.
// clang-format off
constexpr PopUpBuilder kPopUps[] = {
    &PausePanel::build,
    &GameOverPanel::build,
    &RevivePanel::build,
    &BoomSkillPanel::build,
    &MergeRewardPanel::build,
    &WithdrawPanel_Paypal::build,
    &RatePanel::build,
    &ClockSkillGuide::build,
    &KnifeSkillGuide::build,
    &NewUserWindowPanel::build,
    &SpinPanel::build,
    &DailyReward::build,
    &CasePanel::build,
    &TaskPanel::build,
    &CashRewardPanel::build,
    &ChallengePanel::build,
    &EffectsSample::build,
    &RobloxPuzzlePanel::build,
    &RobloxShopPanel::build,
    &RobloxRulePanel::build,
    &GetFragmentsPanel::build,
    &WithdrawalPanel::build,
    &RobloxSuccessPanel::build,
    &NewTaskPanel::build,
    &PackagePanel::build,
    &PuzzleRewardPanel::build,
    &RookiePackage::build,
};
// clang-format on
}  // namespace

void buildLoadingPanel(ch::Node* canvas) {
    LoadingPanel::build({.canvas = canvas});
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
    auto* rewardScreens = canvas->addBehaviour<RewardScreens>();
    scene.rewards = rewardScreens;
    ScreenContext context{.canvas = canvas, .settings = &settings};
    ui->gamePanel = GamePanel::build(context);
    context.gamePanel = ui->gamePanel;
    ui->homePanel = HomePanel::build(context);
    ui->levelChoosePanel = LevelChoosePanel::build(context);
    // The level choice shrinks the home's play button away while it is up.
    ui->levelChoosePanel->getBehaviour<LevelChoosePanel>()->play =
        ui->homePanel->find("PlayButton");

    // The guide's hints draw over the board and the heads-up display.
    ch::Node* guideLayer = group(canvas, "NewUserSteps");
    auto* guide = economyNode->addBehaviour<NewUser>();
    buildGuideSteps(guideLayer, *guide);
    scene.guide = guide;

    // The task bubble over the game screen and its hints, under the pop-ups.
    scene.taskTip = TaskTip::build(context)->getBehaviour<TaskTip>();

    ch::Node* windows = group(canvas, "WindowGroup");
    ui->WindowGroup = windows;
    context.windowGroup = windows;
    for (PopUpBuilder build : kPopUps) build(context);
    RobloxShopPanel::buildGuide(context);
    rewardScreens->openRobloxPuzzlePanel = [ui] { ui->open<RobloxPuzzlePanel>(); };
    // The board's puzzle markers open the collections' reward pop-up, a layer above rewards.
    rewardScreens->puzzleReward = [ui](int count) { ui->open<PuzzleRewardPanel>(count); };
    GamePanel* gp = ui->gamePanel->getBehaviour<GamePanel>();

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
    tac->fx_themes_1 = &TweenAniController::makeThemesSparkle;
    tac->fx_themes = &TweenAniController::makeThemesRays;
    tac->goldTarget = ui->gold;

    ch::Node* tip = group(canvas, "TipText");
    image(tip, "Back", "ui/pill", {0, 0}, {640, 84}, {0.08f, 0.09f, 0.14f, 1});
    text(tip, "Label", "", {0, 0}, 30);
    tip->setActive(false);
    ui->TipText = tip;
    return scene;
}
