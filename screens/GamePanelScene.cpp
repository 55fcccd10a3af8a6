#include "screens/GamePanel.h"

#include "engine/Node.h"
#include "screens/FlyScript.h"
#include "screens/NewUserRoblox.h"
#include "screens/SkillWindow.h"
#include "screens/TextFit.h"
#include "screens/TitleBar.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"

using namespace ui;

namespace {

constexpr float kBottomRow = -578;

// A skill button with its three badges: free uses, the price, a video.
ch::Node* skillButton(ch::Node* parent, const std::string& name, const std::string& icon,
                      ch::Vec2 at, ch::Color color, ch::Node*& freeBadge, ch::Node*& priceText,
                      ch::Node*& adBadge) {
    ch::Node* b = iconButton(parent, name, icon, at, 150, color);
    freeBadge = group(b, "Free", {52, 52});
    image(freeBadge, "Back", "ui/circle", {0, 0}, {64, 64}, colors::green);
    text(freeBadge, "Count", "1", {0, 1}, 34);
    ch::Node* price = group(b, "Price", {0, -56});
    image(price, "Back", "ui/pill", {0, 0}, {130, 50}, {0.06f, 0.07f, 0.11f, 1});
    image(price, "Coin", "icon/coin", {-40, 0}, {44, 44});
    priceText = text(price, "PriceText", "0", {14, 0}, 30);
    adBadge = group(b, "AD", {52, 52});
    image(adBadge, "Back", "ui/circle", {0, 0}, {70, 70}, colors::magenta);
    image(adBadge, "Icon", "icon/video", {0, 0}, {46, 46});
    b->setActive(false);
    return b;
}

ch::Node* makeBubble(ch::Node* parent) {
    ch::Node* b = group(parent, "Bubble");
    b->setActive(false);
    b->addButton().size = {150, 150};
    image(b, "Glass", "ui/circle", {0, 0}, {150, 150}, {0.75f, 0.9f, 1, 0.35f})
        ->image()
        ->raycastTarget = true;
    image(b, "Rim", "ui/ring", {0, 0}, {150, 150}, {1, 1, 1, 0.8f});
    ch::Node* face = image(b, "Picture", "icon/cash", {0, 0}, {100, 100});
    ch::Node* burst = image(b, "Burst", "ui/rays", {0, 0}, {260, 260}, colors::gold);
    burst->setActive(false);
    ch::Node* hand = image(b, "Hand", "icon/hand", {40, -70}, {110, 110});
    hand->setActive(false);
    auto* fly = b->addBehaviour<FlyScript>();
    fly->picture = face;
    fly->burst = burst;
    fly->hand = hand;
    b->button()->onClick.push_back([fly] { fly->buttonAction(); });
    return b;
}

ch::Node* makeSkillWindow(ch::Node* parent, SkillWindow::Kind kind) {
    ch::Node* w = group(parent, kind == SkillWindow::Kind::Knife   ? "KnifeWindow"
                                : kind == SkillWindow::Kind::Clock ? "TimeWindow"
                                                                   : "BoomWindow");
    auto* sw = w->addBehaviour<SkillWindow>();
    sw->mask = mask(w, "Mask", 0.6f);
    sw->rays = image(w, "Rays", "ui/rays", {0, 60}, {820, 820}, colors::gold);
    sw->content = group(w, "content", {0, 60});
    sw->content->localScale = {0.2f, 0.2f, 1};
    image(sw->content, "Back", "ui/circle", {0, 0}, {420, 420}, {1, 1, 1, 0.95f});
    const char* icon = kind == SkillWindow::Kind::Knife   ? "icon/knife"
                       : kind == SkillWindow::Kind::Clock ? "icon/clock"
                                                          : "icon/bomb";
    sw->icon = image(sw->content, "Clock", icon, {0, 0}, {300, 300});
    const char* label = kind == SkillWindow::Kind::Knife   ? "Every link cut!"
                        : kind == SkillWindow::Kind::Clock ? "Time refilled!"
                                                           : "Boom!";
    text(sw->content, "Label", label, {0, -280}, 80, colors::white);
    sw->kind = kind;
    return w;
}

}  // namespace

ch::Node* GamePanel::build(const ScreenContext& context) {
    ch::Node* canvas = context.canvas;
    UIManager* ui = UIManager::instance(canvas->engine());
    ch::Node* panel = group(canvas, "GamePanel");
    panel->setActive(false);
    auto* gp = panel->addBehaviour<GamePanel>();

    // The title bar: gold and cash on the left, the score in the middle, the count of 25s
    // and the pause button on the right, the time bar under it.
    ch::Node* bar = group(panel, "TitleBar", {0, 860});
    gp->TitleBar = bar;
    image(bar, "Back", "ui/round", {0, 4}, {704, 196}, colors::hud);
    ch::Node* goldPill = group(bar, "Gold", {-228, 40});
    image(goldPill, "Back", "ui/pill", {10, 0}, {200, 54}, {0.06f, 0.07f, 0.11f, 1});
    ch::Node* coin = image(goldPill, "Coin", "icon/coin", {-78, 2}, {64, 64});
    gp->GoldText = text(goldPill, "GoldText", "0", {22, 0}, 32);
    ui->gold = coin;
    gp->CashButton =
        button(bar, "CashButton", "ui/pill", {-218, -26}, {220, 54}, {0.06f, 0.07f, 0.11f, 1});
    gp->CashButton->button()->interactable = false;  // the item shop comes later
    image(gp->CashButton, "Icon", "icon/cash", {-84, 2}, {58, 58});
    gp->CashButtonText = text(gp->CashButton, "CashButtonText", "0", {20, 0}, 30);
    gp->CashButton->setActive(false);
    text(bar, "ScoreLabel", "SCORE", {0, 70}, 22, {0.7f, 0.75f, 0.9f, 1});
    gp->NowScoreText = text(bar, "NowScoreText", "0", {0, 22}, 64);
    ch::Node* best = group(bar, "Best", {0, -34});
    // The label ends and the number starts at the middle; the number has the room up to the
    // case keys (screens/TitleBar.h) and draws smaller rather than reach them, however long.
    image(best, "Crown", "icon/crown", {-86, 2}, {36, 36}, colors::gold);
    ch::Node* bestLabel = text(best, "Label", "BEST", {-34, 0}, 22, colors::gold);
    bestLabel->text()->size.x = 60;
    bestLabel->text()->align = ch::TextAlign::Right;
    using titlebar::kBestLeft, titlebar::kBestRight;
    gp->BestText = text(best, "BestText", "0", {(kBestLeft + kBestRight) / 2, 0}, 26, colors::gold);
    gp->BestText->text()->size.x = kBestRight - kBestLeft;
    gp->BestText->text()->align = ch::TextAlign::Left;
    gp->BestText->addBehaviour<TextFit>();
    ch::Node* count = group(bar, "Count25", {196, 40});
    image(count, "Cube", "cube_25", {-30, 0}, {50, 50});
    gp->NumberCountText = text(count, "NumberCountText", "×0", {22, 0}, 32);
    // The pause button sits over the title bar's right end (a child of the screen itself,
    // so it reads GamePanel/PauseButton); it fades in once the bar is down.
    gp->PauseButton =
        button(panel, "PauseButton", "ui/circle_button", {292, 578}, {96, 96}, colors::blue);
    gp->PauseImage = image(gp->PauseButton, "PauseImage", "icon/pause", {0, 3}, {54, 54});
    gp->PauseButton->setActive(false);
    image(bar, "TimeBack", "ui/pill", {0, -74}, {660, 26}, {0.06f, 0.07f, 0.11f, 1});
    gp->FillImage = image(bar, "FillImage", "ui/pill", {0, -74}, {660, 26}, colors::gold);

    // The bottom row: the skills on the left, the rise on the right.
    gp->timeSkillButton = skillButton(panel, "timeSkillButton", "icon/clock", {-262, kBottomRow},
                                      colors::blue, gp->timeFree, gp->timeSkillText, gp->timeAD);
    gp->knifeSkillButton =
        skillButton(panel, "knifeSkillButton", "icon/knife", {-134, kBottomRow}, colors::purple,
                    gp->knifeFree, gp->knifeSkillText, gp->knifeAD);
    gp->UpButton = iconButton(panel, "UpButton", "icon/up", {262, kBottomRow}, 150, colors::orange);
    gp->UpButton->setActive(false);
    gp->PackageButton =
        iconButton(panel, "PackageButton", "icon/gift", {134, kBottomRow}, 150, colors::magenta);
    gp->PackageButton->setActive(false);
    gp->packageRedPoint =
        image(gp->PackageButton, "packageRedPoint", "ui/circle", {50, 50}, {36, 36}, colors::red);
    gp->DailyBonusButton =
        iconButton(panel, "DailyBonusButton", "icon/tasks", {0, kBottomRow}, 150, colors::green);
    gp->DailyBonusButton->setActive(false);
    // The row's buttons rest at two thirds of their drawn size (they grow in to it at the
    // start of a game), so one shown at once, as the package button for the first pieces, is
    // no larger and keeps clear of its neighbours.
    for (ch::Node* b : {gp->timeSkillButton, gp->knifeSkillButton, gp->UpButton, gp->PackageButton,
                        gp->DailyBonusButton})
        b->localScale = {GamePanel::kButtonScale, GamePanel::kButtonScale, 1};
    gp->storeButton = iconButton(panel, "storeButton", "icon/coin", {0, 0}, 80, colors::orange);
    gp->storeButton->setActive(false);  // a developer's shortcut

    // The banner of a new picture, over the board's upper rows.
    gp->NewTextImage = group(panel, "NewTextImage", {0, 330});
    image(gp->NewTextImage, "Back", "ui/pill", {0, 0}, {620, 104}, {0.1f, 0.12f, 0.2f, 0.94f});
    image(gp->NewTextImage, "Star", "icon/star", {-250, 2}, {76, 76}, colors::gold);
    text(gp->NewTextImage, "Text", "New picture unlocked!", {30, 2}, 36, colors::white);
    gp->NewTextImage->setActive(false);

    gp->ComboText = text(panel, "ComboText", "", {0, 250}, 64, colors::gold);
    gp->ComboText->setActive(false);

    // Tap to play: the whole board waits for one tap.
    auto tapLayer = [&](const std::string& name, const std::string& label) {
        ch::Node* t =
            button(panel, name, "ui/plain", {0, 0}, {kScreenW, kScreenH}, {0, 0, 0, 0.3f});
        // Low on the board, over its oldest row: the top rows, where the danger is, stay seen.
        ch::Node* pill = group(t, "Pill", {0, -420});
        image(pill, "Back", "ui/pill", {0, 0}, {440, 110}, {0.1f, 0.12f, 0.2f, 1});
        text(pill, "Label", label, {30, 2}, 44);
        image(pill, "Hand", "icon/hand", {-160, -10}, {96, 96});
        t->setActive(false);
        return t;
    };
    gp->tapToPlay = tapLayer("tapToPlay", "Tap to play");
    gp->tapToPlay2 = tapLayer("tapToPlay2", "Tap to go on");
    gp->skipButton = labelButton(panel, "skipButton", "Skip", {250, kBottomRow}, {180, 76},
                                 {0.3f, 0.34f, 0.48f, 1});

    // The first-shop hint, over everything on the game screen.
    gp->NewUserRoblox = mask(panel, "NewUserRoblox", 0);
    auto* hint = gp->NewUserRoblox->addBehaviour<::NewUserRoblox>();
    gp->NewUserRobloxButton = button(gp->NewUserRoblox, "NewUserRobloxButton", "ui/circle_button",
                                     {0, 0}, {150, 150}, colors::gold);
    hint->Icon = image(gp->NewUserRobloxButton, "Icon", "icon/cash", {0, 4}, {96, 96});
    gp->NewUserRobloxHand =
        image(gp->NewUserRobloxButton, "NewUserRobloxHand", "icon/hand", {56, -78}, {120, 120});
    hint->Label = text(gp->NewUserRoblox, "Label", "", {0, 120}, 44, colors::white);
    hint->NewUserRobloxHand = gp->NewUserRobloxHand;
    hint->NewUserRobloxButton = gp->NewUserRobloxButton;
    gp->NewUserRoblox->setActive(false);

    ui->boomNewUserMask = mask(panel, "boomNewUserMask", 0.6f);
    ui->boomNewUserMask->image()->raycastTarget = false;  // the bubble above takes the tap
    ui->boomNewUserMask->setActive(false);
    ui->bubbleTemplate = makeBubble;
    SkillWindow::makeTemplate = makeSkillWindow;
    return panel;
}
